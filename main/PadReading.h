#ifndef PAD_READING_H
#define PAD_READING_H

#include "PadLayout.h"

#include <OIS.h>
#include <OgreVector.h>

class CockpitOutputs;
namespace Ogre { class ParticleSystem; }

// The gamepad beside the keyboard and mouse: its events keep the sticks'
// latest deflection and the shoulders held; once a frame that state becomes
// a velocity added to the keys' and a turn added to the mouse's, and the jet
// shows while the pad drives the ship. Y shows and hides the heads-up
// display, as H does; X asks for the next camera, as C does. A pad that
// fails is let go; the flight goes on.
class PadReading : public OIS::JoyStickListener
{
public:
    explicit PadReading(CockpitOutputs* cockpit);   // null: a pad that only flies (a ghost's)

    bool buttonPressed(const OIS::JoyStickEvent& event, int button) override;   // shoulders climb and sink; Y the HUD; X the camera
    bool buttonReleased(const OIS::JoyStickEvent& event, int button) override;  // shoulders let go
    bool axisMoved(const OIS::JoyStickEvent& event, int axis) override;         // the sticks' latest deflection

    // Delivers the pad's events; one that fails is destroyed and `pad` set null.
    void capture(OIS::InputManager* inputManager, OIS::JoyStick*& pad);
    // `velocity` and `turn` from the pad's state, for keys flying at
    // `flySpeed`; shows or hides `jet` when the pad starts or stops driving.
    void read(Ogre::Real flySpeed, Ogre::ParticleSystem* jet);
    void letGo();                      // centred, nothing held: a pad that is gone

    PadLayout      layout;             // this platform's numbers of the sticks and buttons
    int            axes[4];            // raw deflection: strafe, forward, yaw, pitch
    bool           climbing;           // climb shoulder held
    bool           sinking;            // sink shoulder held
    Ogre::Vector3  velocity;           // units per second along the ship's axes, added to the keys'
    Ogre::Vector2  turn;               // degrees per second: x to the right, y raising the nose
    int            cameraPresses;      // presses of X not yet taken by the flight's views

private:
    CockpitOutputs*  cockpit;          // whose display Y shows and hides, or null
};

#endif
