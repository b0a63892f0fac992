// The listener's input devices and window events on the real window.

#include "InputJournal.h"
#include "ListenerHarness.h"

#include <chrono>
#include <thread>

using Journal = std::vector<std::string>;

namespace
{
    const auto engine = TestEngine::add("listener-window-events", "# no media\n");

    // The journal of one listener's construction, ending with the failed joystick open ("no
    // joystick").
    const Journal opening = {"log *** Initializing OIS ***", "create input system", "open keyboard",
                             "open mouse", "no joystick"};
    // The mouse is released before the keyboard, then the system is destroyed. There is no
    // joystick entry because no joystick was opened.
    const Journal release = {"release mouse", "release keyboard", "destroy input system"};

    // Joins expected journals so that several listeners in sequence can be compared in one check.
    Journal operator+(Journal first, const Journal& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
}

class WindowEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputJournal::followEngineLog();
        // Clearing here means each test compares only the entries its own listeners produce.
        InputJournal::clear();
    }

    Ogre::RenderWindow* window() { return TestEngine::app().window; }
    Ogre::Camera* camera() { return TestEngine::app().camera; }
};

TEST_F(WindowEvents, EachListenerOpensTheInputSystemForTheWindowAndReleasesItOnce)
{
    auto listener = std::make_unique<ProbeListener>(window(), camera());
    EXPECT_EQ(InputJournal::entries(), opening);
    EXPECT_EQ(listener->joystick, nullptr);

    const OIS::ParamList& parameters = InputJournal::lastParameters();
    // The one parameter passed is the window's native id, written as a decimal string.
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters.begin()->first, "WINDOW");
    EXPECT_EQ(parameters.begin()->second, std::to_string(nativeWindowId(window())));
    // A nonzero id makes sure the check above did not pass on an id that was never filled in.
    EXPECT_NE(nativeWindowId(window()), 0u);

    // The mouse area starts as the window.
    EXPECT_EQ(listener->mouse->getMouseState().width, int(window()->getWidth()));
    EXPECT_EQ(listener->mouse->getMouseState().height, int(window()->getHeight()));

    // The next listener logs and opens again. (Two at a time cannot be:
    // only one client may take the mouse buttons of a window.)
    listener.reset();
    // The first listener is already gone at this point, so the two never hold the window's input
    // at the same time.
    listener = std::make_unique<ProbeListener>(window(), camera());
    listener.reset();
    EXPECT_EQ(InputJournal::entries(), opening + release + opening + release);
}

TEST_F(WindowEvents, OnlyTheListenersOwnWindowClosingReleasesTheDevices)
{
    Ogre::RenderWindow* other = TestEngine::app().root->createRenderWindow("Other window", 64, 64, false);
    auto listener = std::make_unique<ProbeListener>(window(), camera());
    InputJournal::clear();

    // Closing another window must record nothing and keep the input manager.
    listener->windowClosed(other);
    EXPECT_TRUE(InputJournal::entries().empty());
    EXPECT_NE(listener->inputManager, nullptr);

    listener->windowClosed(window());
    EXPECT_EQ(listener->inputManager, nullptr);
    // A second close of the same window adds nothing, so the release appears once in the journal.
    listener->windowClosed(window());
    listener.reset();
    EXPECT_EQ(InputJournal::entries(), release);

    // The extra window is destroyed only after the listener is gone.
    TestEngine::app().root->destroyRenderTarget(other);
}

TEST_F(WindowEvents, ResizingTheWindowResizesTheMouseArea)
{
    auto listener = std::make_unique<ProbeListener>(window(), camera());
    const unsigned long id = nativeWindowId(window());
    ASSERT_EQ(runCommand("xdotool windowsize " + std::to_string(id) + " 1024 768"), 0);

    // The window system reports the new size through the message pump
    // that runs after every frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until the mouse area reaches the new width or ten seconds pass. Each rendered frame
    // runs the message pump that delivers the resize.
    while (listener->mouse->getMouseState().width != 1024 && std::chrono::steady_clock::now() < deadline)
    {
        TestEngine::app().renderFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // If the deadline passed first, these checks fail instead of the loop hanging.
    EXPECT_EQ(window()->getWidth(), 1024u);
    EXPECT_EQ(window()->getHeight(), 768u);
    EXPECT_EQ(listener->mouse->getMouseState().width, 1024);
    EXPECT_EQ(listener->mouse->getMouseState().height, 768);
}
