#ifndef EXAMPLE_FRAME_LISTENER_H
#define EXAMPLE_FRAME_LISTENER_H

#include <Ogre.h>
#include <Bites/OgreWindowEventUtilities.h>
#include <OIS.h>

namespace Ogre { class Overlay; }

// The base frame listener: opens the input devices for the render window,
// follows its window events, refreshes the statistics overlay after every
// frame and, with unbuffered devices, flies a free-look camera.
class ExampleFrameListener : public Ogre::FrameListener, public OgreBites::WindowEventListener
{
public:
    ExampleFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera,
                         bool bufferedKeys, bool bufferedMouse, bool bufferedJoy);

    bool frameStarted(const Ogre::FrameEvent& event) override;  // free-look controls; false ends the loop
    bool frameEnded(const Ogre::FrameEvent& event) override;    // statistics refreshed, key cooldowns counted; always true
    virtual ~ExampleFrameListener();                            // stops window events, releases input

    void windowResized(Ogre::RenderWindow* window) override;    // keeps the mouse area equal to the window
    void windowClosed(Ogre::RenderWindow* window) override;     // releases the input system once

    void releaseInput();                                        // gives keyboard and mouse back; safe twice

    virtual bool processUnbufferedKeyInput(const Ogre::FrameEvent& event);  // key polling; false quits

    void setDebugOverlayVisible(bool show);                     // shows or hides "Core/DebugOverlay"

    // The framework's keys on a buffered keyboard, for a listener that
    // takes its key events: F shows and hides the statistics, Print Screen
    // saves a screenshot, each after a cooldown of its own (a second after
    // F, half a second after a screenshot) that frameEnded counts down.
    enum class FrameworkKey
    {
        NONE,                       // another key: the caller's
        DONE,                       // F or Print Screen, acted on or cooling down
        SCREENSHOT_NOT_SAVED        // Print Screen failed; screenshotNote says why
    };
    FrameworkKey frameworkKeyPressed(OIS::KeyCode key);

protected:
    void updateStats();                                         // writes the statistics captions
    void toggleStatistics();                                    // flips statsOn and the overlay; cooldown 1 s
    bool saveScreenshot();                                      // next free "screenshot_N.png"; cooldown 0.5 s; false: not saved

    Ogre::Camera*               camera;               // moved by the free-look controls
    Ogre::Vector3               translateVector;      // camera-space move of this frame
    Ogre::RenderWindow*         window;               // whose input is read and events followed
    bool                        statsOn;              // the user wants the statistics overlay
    Ogre::String                debugText;            // free line shown by the statistics overlay
    Ogre::uint32                numScreenShots;       // screenshots written so far
    Ogre::String                screenshotNote;       // what the last Print Screen came to, one short line
    Ogre::Real                  moveScale;            // distance to move this frame
    Ogre::Degree                rotScale;             // key turn angle this frame
    Ogre::Real                  timeUntilNextToggle;  // seconds before the next toggle key counts
    Ogre::Real                  statisticsCooldown;   // seconds before a buffered F counts again
    Ogre::Real                  screenshotCooldown;   // seconds before a buffered Print Screen counts again
    Ogre::Radian                rotX;                 // yaw of this frame
    Ogre::Radian                rotY;                 // pitch of this frame
    Ogre::TextureFilterOptions  filtering;            // current default texture filtering
    int                         aniso;                // current default maximum anisotropy
    int                         sceneDetailIndex;     // position in the polygon-mode cycle
    Ogre::Real                  moveSpeed;            // free-camera speed, units per second
    Ogre::Degree                rotateSpeed;          // key turn speed, per second
    Ogre::Overlay*              debugOverlay;         // "Core/DebugOverlay", or null

    OIS::InputManager*          inputManager;         // input system for the window; null once released
    OIS::Mouse*                 mouse;                // owned through inputManager
    OIS::Keyboard*              keyboard;             // owned through inputManager
    OIS::JoyStick*              joystick;             // owned through inputManager; null when none
};

#endif
