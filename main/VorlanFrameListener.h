#ifndef VORLAN_FRAME_LISTENER_H
#define VORLAN_FRAME_LISTENER_H

#include "CameraViews.h"
#include "CockpitOutputs.h"
#include "ExampleFrameListener.h"
#include "FlightTape.h"
#include "GhostFlight.h"
#include "PadReading.h"
#include "TapedFlight.h"

#include <mutex>

class ChaseCamera;
class VorlanFlyCharacter;

// The flight controls. Buffered key events add to and take from the ship's
// velocity and switch its jet on and off; mouse motion steers. Every frame
// the ship moves along its own axes, is lifted back above the terrain,
// turns, and the chase camera eases after it. Escape ends the loop.
//
// What the flight has beyond that lives in files of its own, one per
// extension, each hooked in by one member below; the frame step and the key
// handler call them where their comments say "Extensions". The flight tape
// sees the flight through TapedFlight alone.
class VorlanFrameListener : public ExampleFrameListener, public OIS::KeyListener, public OIS::MouseListener,
                            public TapedFlight
{
public:
    VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera);

    bool frameStarted(const Ogre::FrameEvent& event) override;  // one flight step; false ends the loop
    virtual ~VorlanFrameListener();

    bool mouseMoved(const OIS::MouseEvent& event) override;     // steers unless the right button is held
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;   // ignored
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;  // ignored
    bool keyPressed(const OIS::KeyEvent& event) override;       // flight keys and Escape
    bool keyReleased(const OIS::KeyEvent& event) override;      // undoes the flight key's press

    // What the flight tape records and replays (TapedFlight.h).
    FlightSnapshot snapshot() override;                          // the ship, the rig, the controls, the cockpit
    void restore(const FlightSnapshot& state) override;
    void letGo() override;                                       // no key, no stick; the jet out
    OIS::KeyListener&      keyHandler() override   { return *this; }
    OIS::MouseListener&    mouseHandler() override { return *this; }
    OIS::JoyStickListener& padHandler() override   { return pad; }
    void showNote(const Ogre::String& text) override;            // on the heads-up display

    // From another thread while this one is stuck in a frame (the frame
    // watchdog's last words): a recording in progress is written, unless
    // the flight's own work of the frame holds the tape.
    void saveRecordingFromOutside();

    // A flight file opened in this run (a replay): G races the flight
    // recorded or opened last, before any other.
    void noteOpenedFlight(const Ogre::String& fileName);

    VorlanFlyCharacter*  character;    // the ship; not owned, set before the first frame
    ChaseCamera*         chaseCamera;  // the chase camera rig; not owned, may stay null
    Ogre::Vector3        velocity;     // units per second along the ship's axes: sum of the flight keys held
    Ogre::Vector2        mouseDelta;   // motion of the latest mouse event this frame
    bool                 keepRunning;  // false once Escape was pressed
    Ogre::Real           flySpeed;     // speed step of the flight keys

    // Extensions, one line each.
    CockpitOutputs       cockpit;      // heads-up display (H) and jet sound (M): CockpitOutputs.h
    PadReading           pad;          // a gamepad beside keyboard and mouse: PadReading.h
    FlightTape           tape;         // R records the flight, a flight file replays one: FlightTape.h
    CameraViews          views;        // C: chase, cockpit and fly-by cameras: CameraViews.h
    GhostFlight          ghost;        // G: a recorded flight raced beside the ship: GhostFlight.h

private:
    void flyStep(Ogre::Real seconds);  // steps 4 to 9 of a frame: move, lift, turn, camera, cockpit
    bool flightFrame(const Ogre::FrameEvent& event);  // frameStarted's work, the tape held

    std::timed_mutex     tapeInUse;    // held while a frame's flight work may use the tape
    Ogre::String         latestFlight;  // recorded or opened last in this run, or empty
    Ogre::String         seenWritten;   // the tape's file written last, as noted in latestFlight
    void nextView();                   // C, or the pad's X
    void toggleGhost();                // G: the newest flight file races the ship, or goes
};

#endif
