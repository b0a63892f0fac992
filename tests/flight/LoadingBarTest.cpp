/*
 * Drives an ExampleLoadingBar through the resource group events it listens to, either by running
 * the resource group manager on real groups or by calling the bar's callbacks directly. Each test
 * checks the fill width, the overlay captions and how many times the window was redrawn. SetUp
 * starts a bar for 2 groups to initialise and 2 to load, with 0.75 of the bar given to script
 * parsing. It also attaches a listener that counts window updates and blanks the description and
 * comment captions. TearDown detaches the counter and finishes the bar, so a test that finishes
 * the bar itself must start it again. The expected widths assume a bar frame 400 units wide.
 */
#include "ExampleLoadingBar.h"
#include "FlightEngine.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <filesystem>
#include <fstream>

namespace
{
    namespace fs = std::filesystem;

    // Counts the window's redraws.
    class RedrawCounter : public Ogre::RenderTargetListener
    {
    public:
        // Called by the window before each update, so count is the number of redraws since the
        // counter was attached or last reset.
        void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++count; }
        int count = 0;
    };

    Ogre::ResourceGroupManager& groups() { return Ogre::ResourceGroupManager::getSingleton(); }

    Ogre::OverlayElement* element(const char* name)
    {
        // The false looks up ordinary elements rather than templates.
        return Ogre::OverlayManager::getSingleton().getOverlayElement(name, false);
    }

    std::string caption(const Ogre::OverlayElement* element)
    {
        // Converted to UTF-8 so captions compare directly with plain string literals.
        return element->getCaption().asUTF8();
    }

    // A resource group whose only contents are `count` empty material scripts.
    void makeScriptGroup(const std::string& group, int count)
    {
        // The folder is made under the current working directory and named after the group, and
        // reruns overwrite the same files; with count 3 it holds script0.material to
        // script2.material.
        fs::path folder = fs::absolute(group);
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / ("script" + std::to_string(i) + ".material")) << "// empty\n";
        // Adding the location creates the group, so initialising it afterwards parses these
        // scripts.
        groups().addResourceLocation(folder.string(), "FileSystem", group);
    }
}

class LoadingBarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Added only when absent so the location is not registered a second time if the suite runs
        // again in the same process.
        if (!groups().resourceGroupExists("Bootstrap"))
            groups().addResourceLocation(VORLAN_SOURCE_DIR "/tests/flight/fixtures/bootstrap",
                                         "FileSystem", "Bootstrap");
    }

    void SetUp() override
    {
        window = FlightEngine::app().window;
        // With 2 groups to initialise, 2 to load and 0.75 for scripts, one group's script slice is
        // 400 * 0.75 / 2 = 150 and its load slice is 400 * 0.25 / 2 = 50.
        bar.start(window, 2, 2, 0.75f);
        // Attached after start, so the count covers only what happens in the test body.
        window->addListener(&redraws);
        fill = element("Core/LoadPanel/Bar/Progress");
        description = element("Core/LoadPanel/Description");
        comment = element("Core/LoadPanel/Comment");
        // Blanked so that any caption a test sees was written by the bar during that test.
        description->setCaption("");
        comment->setCaption("");
    }

    void TearDown() override
    {
        window->removeListener(&redraws);
        // Hides the load overlay and stops the bar reacting to resource events;
        // AfterFinishNothingMovesOrRedraws checks what finish leaves behind.
        bar.finish();
    }

    Ogre::RenderWindow*    window = nullptr;
    ExampleLoadingBar      bar;
    RedrawCounter          redraws;
    Ogre::OverlayElement*  fill = nullptr;
    Ogre::OverlayElement*  description = nullptr;
    Ogre::OverlayElement*  comment = nullptr;
};

TEST_F(LoadingBarTest, StartShowsAnEmptyBarWithoutRedrawing)
{
    EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("Core/LoadOverlay")->isVisible());
    EXPECT_EQ(0, fill->getWidth());
    EXPECT_EQ(0, redraws.count);
}

// 400 wide, 0.75 for scripts over 2 groups: a group of 10 scripts steps by 15.
TEST_F(LoadingBarTest, ScriptPhaseFillsTheGroupsSliceOfTheScriptShare)
{
    makeScriptGroup("TenScripts", 10);
    groups().initialiseResourceGroup("TenScripts");

    EXPECT_FLOAT_EQ(150, fill->getWidth());      // half of the 300 given to scripts
    EXPECT_EQ(1 + 10 + 10, redraws.count);       // the group, each script's start and end
    EXPECT_EQ("Parsing scripts...", caption(description));
    // A find result of 0 means the comment starts with script, whichever of the ten files was
    // parsed last.
    EXPECT_EQ(0u, caption(comment).find("script"));
}

// 0.25 of 400 for loading over 2 groups: a group of 5 resources steps by 10.
TEST_F(LoadingBarTest, LoadPhaseMovesOnlyAtWorldGeometryStageEnds)
{
    groups().createResourceGroup("FiveResources");
    for (int i = 0; i < 5; ++i)
        Ogre::MaterialManager::getSingleton().create("Five/" + std::to_string(i), "FiveResources");
    groups().initialiseResourceGroup("FiveResources");   // no scripts: a step of 0
    ASSERT_EQ(0, fill->getWidth());
    // Reset so the count below covers only the load.
    redraws.count = 0;

    groups().loadResourceGroup("FiveResources");

    // Starting each of the five resources redraws and names it in the comment, but leaves the fill
    // where it was.
    EXPECT_EQ(0, fill->getWidth());
    EXPECT_EQ(1 + 5, redraws.count);             // the group, each resource's start
    EXPECT_EQ("Loading resources...", caption(description));
    // The comment holds the resource started last.
    EXPECT_EQ("Five/4", caption(comment));

    // A stage start replaces the comment with the stage's name.
    groups()._notifyWorldGeometryStageStarted("Raising the hills");
    EXPECT_EQ("Raising the hills", caption(comment));
    groups()._notifyWorldGeometryStageEnded();
    groups()._notifyWorldGeometryStageStarted("Painting the grass");
    groups()._notifyWorldGeometryStageEnded();
    // Each stage end adds the step of 50 / 5 = 10, so two ends give 20.
    EXPECT_FLOAT_EQ(20, fill->getWidth());
    // Each stage start and each stage end redraws once, which is four on top of the six from
    // loading.
    EXPECT_EQ(6 + 4, redraws.count);
    // After the stages, the description goes back to the load text.
    EXPECT_EQ("Loading resources...", caption(description));
}

TEST_F(LoadingBarTest, GroupEndsAndResourceEndsDrawNothing)
{
    // Called directly with no manager involved: 4 scripts in one of 2 groups step by 300 / 2 / 4 =
    // 37.5.
    bar.resourceGroupScriptingStarted("Some", 4);
    bar.scriptParseEnded("a.material", false);
    const int before = redraws.count;

    // None of these end callbacks redraws, moves the fill or changes the description.
    bar.resourceGroupScriptingEnded("Some");
    bar.resourceLoadEnded();
    bar.resourceGroupLoadEnded("Some");

    EXPECT_EQ(before, redraws.count);
    EXPECT_FLOAT_EQ(37.5f, fill->getWidth());
    EXPECT_EQ("Parsing scripts...", caption(description));
}

TEST_F(LoadingBarTest, AGroupWithNothingToDoLeavesTheStepAtZero)
{
    // With a count of 0 the step is 0, so a stray parse end leaves the fill at 0.
    bar.resourceGroupScriptingStarted("Empty", 0);
    bar.scriptParseEnded("stray.material", false);
    EXPECT_EQ(0, fill->getWidth());

    bar.resourceGroupLoadStarted("Empty", 0);
    bar.worldGeometryStageEnded();
    EXPECT_EQ(0, fill->getWidth());
    // Four redraws: the group start, the parse end, the load start and the stage end each draw
    // once even when nothing moves.
    EXPECT_EQ(4, redraws.count);
}

TEST_F(LoadingBarTest, MoreGroupsThanAnnouncedStopTheFillAtItsFrame)
{
    bar.finish();
    // With one group of each kind, a group's script slice is the full 300 and its load slice the
    // full 100.
    bar.start(window, 1, 1, 0.75f);

    // Two groups of two scripts each step by 150: the first group reaches 300, and the second
    // would take the fill to 600 but it stops at the 400 frame.
    for (const char* group : {"First", "Second"})
    {
        bar.resourceGroupScriptingStarted(group, 2);
        bar.scriptParseEnded("a.material", false);
        bar.scriptParseEnded("b.material", false);
    }
    EXPECT_EQ(400, fill->getWidth());

    bar.resourceGroupLoadStarted("Third", 1);
    // The load step of 100 would also pass the frame, so the width stays 400.
    bar.worldGeometryStageEnded();
    EXPECT_EQ(400, fill->getWidth());
}

TEST_F(LoadingBarTest, AfterFinishNothingMovesOrRedraws)
{
    bar.resourceGroupScriptingStarted("Before", 10);
    // The start callback writes the file name into the comment; its bool parameter is a non-const
    // reference, which a literal cannot bind to.
    bar.scriptParseStarted("before.material", *std::make_unique<bool>(false));
    // One end at a step of 300 / 2 / 10 = 15.
    bar.scriptParseEnded("before.material", false);
    const int before = redraws.count;
    bar.finish();

    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().getByName("Core/LoadOverlay")->isVisible());
    makeScriptGroup("ThreeScripts", 3);
    groups().initialiseResourceGroup("ThreeScripts");
    groups()._notifyWorldGeometryStageStarted("Unseen");
    groups()._notifyWorldGeometryStageEnded();

    EXPECT_EQ(before, redraws.count);
    // Neither the three-script group nor the stage events after finish move the fill, redraw or
    // touch the comment.
    EXPECT_FLOAT_EQ(15, fill->getWidth());
    EXPECT_EQ("before.material", caption(comment));

    bar.start(window, 2, 2, 0.75f);   // TearDown finishes it again
}
