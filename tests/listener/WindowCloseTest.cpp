// Closing the render window through the window manager, while the render
// loop runs with the listener registered.

#include "InputJournal.h"
#include "ListenerHarness.h"

#include <chrono>

namespace
{
    const auto engine = TestEngine::add("listener-window-close", "# no media\n");
}

TEST(WindowClose, ACloseRequestReleasesTheInputOnceAndEndsTheRenderLoop)
{
    TestApplication& app = TestEngine::app();
    auto* listener = new ProbeListener(app.window, app.camera);
    app.frameListener = listener;
    app.root->addFrameListener(listener);
    InputJournal::followEngineLog();
    InputJournal::clear();

    const Ogre::Vector3 cameraAt = app.camera->getPosition();
    app.renderFrames(3);
    ASSERT_EQ(runCommand("wmctrl -i -c " + std::to_string(nativeWindowId(app.window))), 0);

    // The loop ends by itself once the close request has been delivered.
    bool loopEnded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!loopEnded && std::chrono::steady_clock::now() < deadline)
        loopEnded = !app.root->renderOneFrame();
    ASSERT_TRUE(loopEnded);
    EXPECT_TRUE(app.window->isClosed());
    EXPECT_EQ(listener->inputManager, nullptr);
    EXPECT_EQ(InputJournal::entries(), (std::vector<std::string>{"release mouse", "release keyboard",
                                                                 "destroy input system"}));
    EXPECT_EQ(listener->mouse, nullptr);
    EXPECT_EQ(listener->keyboard, nullptr);
    EXPECT_EQ(listener->joystick, nullptr);

    // A resize reported after the close finds no mouse to tell.
    listener->windowResized(app.window);

    // Later frames touch neither a device nor the camera.
    KeyboardDouble keys(false);
    MouseDouble mouse(false);
    keys.held = {OIS::KC_W};
    mouse.move(100, 100, false);
    listener->useDevices(&keys, &mouse, nullptr);
    EXPECT_FALSE(listener->frame(0.5f));
    EXPECT_EQ(keys.captures + mouse.captures, 0);
    EXPECT_TRUE(keys.polled.empty());
    EXPECT_EQ(app.camera->getPosition(), cameraAt);

    // The destructor finds the input released and leaves it alone.
    app.root->removeFrameListener(listener);
    app.frameListener = nullptr;
    delete listener;
    EXPECT_EQ(InputJournal::entries().size(), 3u);
}
