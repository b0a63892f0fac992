#ifndef VORLAN_FRAME_LISTENER_H
#define VORLAN_FRAME_LISTENER_H

#include "ExampleFrameListener.h"
#include "FlightHud.h"
#include "PadLayout.h"

class ChaseCamera;
class JetSound;
class VorlanFlyCharacter;

// The flight controls. Buffered key events add to and take from the ship's
// velocity and switch its jet on and off; mouse motion steers. Every frame
// the ship moves along its own axes, is lifted back above the terrain,
// turns, and the chase camera eases after it. Escape ends the loop.
// Beside the flight keys: H shows and hides the heads-up display, F the
// frame statistics, M mutes the jet's sound, and Print Screen saves a
// screenshot. A gamepad, when
// there is one, flies beside them: its sticks add to the keys' velocity and
// to the mouse's steering.
class VorlanFrameListener : public ExampleFrameListener, public OIS::KeyListener,
                            public OIS::MouseListener, public OIS::JoyStickListener
{
public:
    VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera);

    bool frameStarted(const Ogre::FrameEvent& event) override;  // one flight step; false ends the loop
    virtual ~VorlanFrameListener();

    bool mouseMoved(const OIS::MouseEvent& event) override;     // steers unless the right button is held
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;   // ignored
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;  // ignored
    bool keyPressed(const OIS::KeyEvent& event) override;       // flight keys, Escape, H, F, M and Print Screen
    bool keyReleased(const OIS::KeyEvent& event) override;      // undoes the flight key's press
    bool buttonPressed(const OIS::JoyStickEvent& event, int button) override;   // shoulders climb and sink; HUD
    bool buttonReleased(const OIS::JoyStickEvent& event, int button) override;  // shoulders let go
    bool axisMoved(const OIS::JoyStickEvent& event, int axis) override;         // the sticks' latest deflection

    VorlanFlyCharacter*  character;    // the ship; not owned, set before the first frame
    ChaseCamera*         chaseCamera;  // the chase camera rig; not owned, may stay null
    JetSound*            jetSound;     // the engine's sound; not owned, may stay null
    Ogre::Vector3        velocity;     // units per second along the ship's axes: sum of the flight keys held
    Ogre::Vector2        mouseDelta;   // motion of the latest mouse event this frame
    bool                 keepRunning;  // false once Escape was pressed
    Ogre::Real           flySpeed;     // speed step of the flight keys
    FlightHud            hud;          // speed, height, altitude and heading over the view
    bool                 hudWanted;    // the user wants the heads-up display (H)

    // The pad: its latest state, and what it does in this frame.
    PadLayout            padLayout;    // this platform's numbers of the sticks and buttons
    int                  padAxes[4];   // raw deflection: strafe, forward, yaw, pitch
    bool                 padClimbing;  // climb shoulder held
    bool                 padSinking;   // sink shoulder held
    Ogre::Vector3        padVelocity;  // units per second along the ship's axes, added to `velocity`
    Ogre::Vector2        padTurn;      // degrees per second: x to the right, y raising the nose

private:
    // Each flight key's share of `velocity` and the jet speed it shows on press.
    struct FlightKey
    {
        Ogre::Vector3  step;            // added on press, taken off on release
        Ogre::Real     jetSpeedFactor;  // particle speed while the key shows the jet
    };
    bool flightKey(OIS::KeyCode key, FlightKey& found) const;
    void capturePad();                  // reads the pad; one that fails is let go
    void readPad();                     // padVelocity and padTurn from the pad's state, the jet with them
    void showJet(Ogre::Real speedFactor);
    void hideJet();
};

#endif
