#ifndef EXAMPLE_APPLICATION_H
#define EXAMPLE_APPLICATION_H

#include <Ogre.h>

#include <memory>

class ExampleFrameListener;
class FrameWatchdog;
class GuardedLog;

namespace Ogre { class OverlaySystem; }

// The application shell: brings the engine up in a fixed order of
// overridable steps, runs the render loop and tears everything down.
// A concrete application supplies createScene and replaces what it needs.
class ExampleApplication
{
public:
    ExampleApplication();
    virtual ~ExampleApplication();             // releases the frame listener, then the root

    virtual void go();                         // start-up, render loop, scene clean-up
    void releaseInput();                       // keyboard and mouse back to the system, before any message box

    // The folder of the files the program only reads (plugins.cfg,
    // resources.cfg and the relative folders it names), ending in a path
    // separator; empty (the default) for the current directory. ogre.cfg,
    // Ogre.log and whatever else the program writes stay in the current one.
    void readInstalledFilesFrom(const Ogre::String& folder) { resourcePath = folder; }

    static const char* const READY_LINE;       // logged when start-up is over and input devices are open

protected:
    virtual bool setup();                      // the start-up sequence; false when cancelled
    virtual bool configure();                  // configuration dialog, then the render window
    virtual void chooseSceneManager();         // a generic scene manager
    virtual void createCamera();               // the camera "PlayerCam"
    virtual void createFrameListener();        // an ExampleFrameListener, registered with the root
    virtual void createScene() = 0;            // every concrete application fills the scene
    virtual void destroyScene();               // nothing by default
    virtual void createViewports();            // one black viewport over the whole window
    virtual void setupResources();             // registers the locations of resources.cfg
    virtual void createResourceListener();     // nothing by default
    virtual void loadResources();              // initialises every resource group

    // The engine names scene managers by factory type; this maps the classic
    // scene types (ST_GENERIC, ST_EXTERIOR_CLOSE, ...) onto those names.
    Ogre::SceneManager* createSceneManager(Ogre::SceneTypeMask sceneType,
                                           const Ogre::String& instanceName);

    // Ends the program on a frame that hangs, from setup to the render
    // loop's end; null outside them.
    FrameWatchdog* frameWatchdog() const { return watchdog.get(); }

    Ogre::Root*            root;               // the engine's root object; owned
    Ogre::Camera*          camera;             // the player camera "PlayerCam"
    Ogre::SceneManager*    sceneManager;       // holds the scene; owned by the root
    ExampleFrameListener*  frameListener;      // registered with the root; owned
    Ogre::RenderWindow*    window;             // the render window; owned by the root
    Ogre::String           resourcePath;       // prefix of plugins.cfg, resources.cfg and its folders

private:
    class MessagePump;
    class RenderSizeGuard;
    class ResourceChecks;

    // Engine services the shell keeps running whatever steps a derived
    // application replaces: the overlay system and the window message pump.
    void createOverlaySystem();
    void startWindowEvents();
    void attachOverlaySystem();
    void stopWindowEvents();
    void destroyOverlaySystem();

    // Checks of what the files ask for, before it costs memory or blocks
    // (limits in InputLimits.h).
    void requireRegularFiles();               // the engine's files and resources.cfg
    void saveConfig();                        // the dialog's choice, to ogre.cfg

    bool                   logWasShared = false; // Ogre.log was a link, replaced by a file
    std::unique_ptr<GuardedLog> log;          // writes Ogre.log unless a log was made before; outlives the root
    std::unique_ptr<FrameWatchdog> watchdog;  // ends the program on a hung frame while go() runs

    Ogre::OverlaySystem*   overlaySystem;      // renders overlays in every scene; owned
    MessagePump*           messagePump;        // delivers window events once per frame; owned
    std::unique_ptr<ResourceChecks> resourceChecks; // fails on a program or texture a frame loaded badly
    std::unique_ptr<RenderSizeGuard> renderSizeGuard; // keeps the window within the screen
};

#endif
