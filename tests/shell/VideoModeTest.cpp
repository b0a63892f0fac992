// The video mode of ogre.cfg or the dialog, checked before the render
// window is made: a mode that makes no sense fails naming the mode; a
// window larger than the screen shrinks to fit. The render system's own list of modes stands for
// the screen (on the test display, one mode: the screen's size).
#include "GuardedVideoMode.h"
#include "TestEngine.h"
#include "TestWorkspace.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
    struct ModeCase
    {
        const char* name;
        const char* mode;          // the Video Mode chosen
        const char* fullScreen;    // "Yes" or "No"
        const char* named;         // in the error; nullptr when accepted
        const char* opened;        // the mode the window opens in, when accepted
    };

    // Filled in from the screen's own mode: "W x H", and "2W x H" beyond it.
    std::string screenMode, widerThanScreen, screenWidthByHalf;

    class VideoMode : public ::testing::TestWithParam<ModeCase>
    {
    protected:
        static void SetUpTestSuite()
        {
            workspace = std::make_unique<TestWorkspace>("video-mode");
            root = std::make_unique<Ogre::Root>("plugins.cfg", "", "Ogre.log");
            root->setRenderSystem(root->getRenderSystemByName("OpenGL Rendering Subsystem"));
            screenMode = renderSystem().getConfigOptions().at("Video Mode").possibleValues.front();
            std::istringstream in(screenMode);
            unsigned width = 0, height = 0;
            char by = 0;
            in >> width >> by >> height;
            widerThanScreen = std::to_string(2 * width) + " x " + std::to_string(height / 2);
            screenWidthByHalf = std::to_string(width) + " x " + std::to_string(height / 2);
        }
        static void TearDownTestSuite()
        {
            root.reset();
            workspace.reset();
        }
        static Ogre::RenderSystem& renderSystem() { return *root->getRenderSystem(); }

        static std::unique_ptr<TestWorkspace> workspace;
        static std::unique_ptr<Ogre::Root>    root;
    };
    std::unique_ptr<TestWorkspace> VideoMode::workspace;
    std::unique_ptr<Ogre::Root>    VideoMode::root;

    std::string resolve(const char* mode)
    {
        const std::string text = mode;
        if (text == "SCREEN") return screenMode;
        if (text == "WIDER")  return widerThanScreen;
        if (text == "FITTED") return screenWidthByHalf;
        return text;
    }

    const ModeCase cases[] = {
        {"usual_window",          "800 x 600",       "No",  nullptr,             "800 x 600"},
        {"with_colour_depth",     "800 x 600 @ 32-bpp","No", nullptr,            "800 x 600 @ 32-bpp"},
        {"smallest_window",       "320 x 240",       "No",  nullptr,             "320 x 240"},
        {"screen_full_screen",    "SCREEN",          "Yes", nullptr,             "SCREEN"},
        {"wider_than_screen",     "WIDER",           "No",  nullptr,             "FITTED"},
        {"zero",                  "0 x 0",           "No",  "0 x 0",             nullptr},
        {"too_small",             "200 x 100",       "No",  "200 x 100",         nullptr},
        {"beyond_any_window",     "40000 x 40000",   "No",  "40000 x 40000",     nullptr},
        {"negative",              "800 x -600",      "No",  "800 x -600",        nullptr},
        {"beyond_a_long",         "99999999999999999999 x 600", "No", "99999999999999999999 x 600", nullptr},
        {"garbage",               "banana",          "No",  "banana",            nullptr},
        {"empty",                 "",                "No",  "''",                nullptr},
        {"trailing_garbage",      "800 x 600 pixels","No",  "800 x 600 pixels",  nullptr},
        // The render system itself takes up a mode the screen offers.
        {"full_screen_not_offered","800 x 600",      "Yes", nullptr,             "SCREEN"},
    };
}

TEST_P(VideoMode, SenselessModesFailNamingTheModeAndWindowsFitTheScreen)
{
    const ModeCase& c = GetParam();
    // In this order: with full screen on, the render system ignores a mode
    // it does not offer, and ogre.cfg may hold the two in either order.
    renderSystem().setConfigOption("Full Screen", "No");
    renderSystem().setConfigOption("Video Mode", resolve(c.mode));
    renderSystem().setConfigOption("Full Screen", c.fullScreen);
    if (c.named)
    {
        try
        {
            requireUsableVideoMode(*root);
            ADD_FAILURE() << "accepted";
        }
        catch (const Ogre::Exception& e)
        {
            EXPECT_NE(std::string::npos, e.getDescription().find(c.named)) << e.getDescription();
            EXPECT_NE(std::string::npos, e.getDescription().find("choose")) << e.getDescription();
        }
    }
    else
    {
        EXPECT_NO_THROW(requireUsableVideoMode(*root));
        EXPECT_EQ(resolve(c.opened), renderSystem().getConfigOptions().at("Video Mode").currentValue);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMode, ::testing::ValuesIn(cases), CaseName());
