// The application's life: the order of its steps through virtual dispatch,
// and what runs and what is released on the normal, cancelled and failed
// paths.
#include "ExampleFrameListener.h"
#include "TestApplication.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

namespace
{
    using Strings = std::vector<std::string>;

    // Where a run leaves the normal path: none, the configuration dialog refused, an exception
    // from createScene, or one from the first frame.
    enum class Failure { none, cancelDialog, inCreateScene, inRenderLoop };

    // Ends the render loop after a few frames, or throws in one, and notes
    // whether the engine still existed when it was released.
    class ScriptedListener : public ExampleFrameListener
    {
    public:
        ScriptedListener(Ogre::RenderWindow* w, Ogre::Camera* c, Strings& log, bool throwInFrame)
            : ExampleFrameListener(w, c, false, false, false), log(log), throwInFrame(throwInFrame) {}
        // Checks the engine singleton at release time, so the log shows whether the listener
        // outlived the root.
        ~ScriptedListener() override
        {
            log.push_back(Ogre::Root::getSingletonPtr() ? "listener released, engine alive"
                                                        : "listener released after engine");
        }
        // Logs each frame; without throwing, the third call makes frames 3 and returns false,
        // ending the loop after three logged frames.
        bool frameStarted(const Ogre::FrameEvent&) override
        {
            log.push_back("frame");
            // Throws before counting, so the loop stops at its first frame.
            if (throwInFrame)
                OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "frame failed", "test");
            return ++frames < 3;
        }

    private:
        Strings& log;
        bool     throwInFrame;
        int      frames = 0;
    };

    // Each override logs its name before delegating, so the log holds the order in which the base
    // go() dispatches the steps.
    class RecordingApplication : public TestApplication
    {
    public:
        RecordingApplication(Strings& log, Failure failure) : log(log), failure(failure) {}
        ~RecordingApplication() override { log.push_back("application destroyed"); }

        // Stays -1 unless createResourceListener runs, which stores the default mipmap count it
        // sees then.
        int mipmapsAtResourceListener = -1;

    protected:
        bool setup() override                  { log.push_back("setup"); return TestApplication::setup(); }
        bool configure() override
        {
            log.push_back("configure");
            // A cancelled dialog: false is returned without asking the base class.
            return failure == Failure::cancelDialog ? false : TestApplication::configure();
        }
        void chooseSceneManager() override     { log.push_back("chooseSceneManager"); TestApplication::chooseSceneManager(); }
        void createCamera() override           { log.push_back("createCamera"); TestApplication::createCamera(); }
        void createViewports() override        { log.push_back("createViewports"); TestApplication::createViewports(); }
        void setupResources() override         { log.push_back("setupResources"); TestApplication::setupResources(); }
        // Does not delegate: only records the texture manager's default mipmaps at this step.
        void createResourceListener() override
        {
            log.push_back("createResourceListener");
            mipmapsAtResourceListener = int(Ogre::TextureManager::getSingleton().getDefaultNumMipmaps());
        }
        void loadResources() override          { log.push_back("loadResources"); TestApplication::loadResources(); }
        void createScene() override
        {
            log.push_back("createScene");
            if (failure == Failure::inCreateScene)
                OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "no such mesh", "test");
        }
        void createFrameListener() override
        {
            log.push_back("createFrameListener");
            // Stored in the base class's frameListener, which the tests expect still null when
            // start-up ends early.
            frameListener = new ScriptedListener(window, camera, log, failure == Failure::inRenderLoop);
            root->addFrameListener(frameListener);
        }
        // Only logs; the tests expect it after the frames of a normal run and not at all when an
        // exception leaves go().
        void destroyScene() override           { log.push_back("destroyScene"); }

    private:
        Strings& log;
        Failure  failure;
    };

    // Expected order of the start-up steps; setupResources comes before configure.
    const Strings startUp = {"setup", "setupResources", "configure", "chooseSceneManager",
                             "createCamera", "createViewports", "createResourceListener",
                             "loadResources", "createScene", "createFrameListener"};

    Strings concat(Strings a, const Strings& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Runs go() as the entry point does; notes an engine exception.
    void runAsEntryPoint(RecordingApplication& app, Strings& log)
    {
        // Only engine exceptions are caught; their description is appended after whatever the
        // steps logged.
        try
        {
            app.go();
        }
        catch (const Ogre::Exception& e)
        {
            log.push_back("reported: " + e.getDescription());
        }
    }
}

TEST(Startup, NormalRunCallsEveryStepInOrderThenReleasesListenerBeforeEngine)
{
    TestWorkspace workspace("startup-normal");
    // The shell alone, without the media: one group of its own, on the
    // workspace folder, which holds no scripts.
    workspace.write("resources.cfg", "[StartupCheck]\nFileSystem=.\n");
    Strings log;
    {
        // Inside a block so the application is destroyed before the checks after it.
        RecordingApplication app(log, Failure::none);
        runAsEntryPoint(app, log);

        // Five default mipmaps were already set when createResourceListener ran.
        EXPECT_EQ(app.mipmapsAtResourceListener, 5);

        // The default scene manager, camera and viewport.
        EXPECT_EQ(app.sceneManager->getName(), "ExampleSMInstance");
        EXPECT_EQ(app.sceneManager->getTypeName(), "DefaultSceneManager");
        EXPECT_EQ(app.camera->getName(), "PlayerCam");
        // The default camera sits at z 500 looking down negative z, with near clip 5.
        EXPECT_EQ(app.camera->getPosition(), Ogre::Vector3(0, 0, 500));
        EXPECT_TRUE(app.camera->getDirection().positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Z));
        EXPECT_EQ(app.camera->getNearClipDistance(), 5);
        ASSERT_EQ(app.window->getNumViewports(), 1u);
        Ogre::Viewport* viewport = app.window->getViewport(0);
        EXPECT_EQ(viewport->getBackgroundColour(), Ogre::ColourValue(0, 0, 0, 1));
        EXPECT_EQ(viewport->getActualWidth(), int(app.window->getWidth()));
        // The camera's aspect ratio follows the viewport's actual size.
        EXPECT_FLOAT_EQ(app.camera->getAspectRatio(),
                        Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
        // setupResources declared the group of resources.cfg; loadResources initialised it.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        ASSERT_TRUE(groups.resourceGroupExists("StartupCheck"));
        EXPECT_TRUE(groups.isResourceGroupInitialised("StartupCheck"));
    }
    // Destroying the application leaves no engine root behind.
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    // Three frames end the loop and destroyScene follows; the application's own destructor logs
    // before the listener is released, while the root still exists.
    EXPECT_EQ(log, concat(startUp, {"frame", "frame", "frame", "destroyScene",
                                    "application destroyed", "listener released, engine alive"}));
}

TEST(Startup, CancelledDialogStopsBeforeTheSceneAndRendersNothing)
{
    TestWorkspace workspace("startup-cancel");
    workspace.write("resources.cfg", "");  // the shell alone, without the media
    Strings log;
    {
        RecordingApplication app(log, Failure::cancelDialog);
        runAsEntryPoint(app, log);
        // A refused dialog leaves no listener and no window, while the root lives until the
        // application is destroyed.
        EXPECT_EQ(app.frameListener, nullptr);
        EXPECT_EQ(app.window, nullptr);
        EXPECT_NE(Ogre::Root::getSingletonPtr(), nullptr);
    }
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    // No listener was created, so none is reported released.
    EXPECT_EQ(log, Strings({"setup", "setupResources", "configure", "application destroyed"}));
}

TEST(Startup, ExceptionInAStepEndsStartUpAndReachesTheEntryPoint)
{
    TestWorkspace workspace("startup-failed-step");
    workspace.write("resources.cfg", "");  // the shell alone, without the media
    Strings log;
    {
        RecordingApplication app(log, Failure::inCreateScene);
        runAsEntryPoint(app, log);
        EXPECT_EQ(app.frameListener, nullptr);
    }
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    // Every step but createFrameListener: createScene is logged and then throws.
    Strings expected(startUp.begin(), startUp.end() - 1);
    // The exception skips destroyScene; with no listener, nothing is logged as released.
    EXPECT_EQ(log, concat(expected, {"reported: no such mesh", "application destroyed"}));
}

TEST(Startup, ExceptionInTheRenderLoopSkipsDestroySceneAndStillReleasesInOrder)
{
    TestWorkspace workspace("startup-failed-frame");
    workspace.write("resources.cfg", "");  // the shell alone, without the media
    Strings log;
    {
        RecordingApplication app(log, Failure::inRenderLoop);
        runAsEntryPoint(app, log);
    }
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    // One frame throws, destroyScene is skipped, yet the listener is still released before the
    // root goes.
    EXPECT_EQ(log, concat(startUp, {"frame", "reported: frame failed", "application destroyed",
                                    "listener released, engine alive"}));
}
