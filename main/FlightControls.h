#ifndef FLIGHT_CONTROLS_H
#define FLIGHT_CONTROLS_H

#include "FlightSnapshot.h"
#include "FlightTuning.h"
#include "JetEffect.h"
#include "PadReading.h"

#include <OIS.h>
#include <OgreVector.h>

// What the flight controls make of their input, for every ship that flies
// by it: the user's (VorlanFrameListener.h) and a ghost flying a recording
// (GhostFlight.h). Both take the same steps from the same events, so a
// recording flies the same path whichever of them flies it.
namespace FlightControls
{
    // A flight key's share of the velocity and the jet speed it shows on press.
    struct FlightKey
    {
        Ogre::Vector3  step;            // added on press, taken off on release
        Ogre::Real     jetSpeedFactor;  // particle speed while the key shows the jet
    };

    // The flight keys, for keys flying at `flySpeed`; false for any other key.
    inline bool flightKey(OIS::KeyCode key, Ogre::Real flySpeed, FlightKey& found)
    {
        using namespace FlightTuning;
        const Ogre::Real side = sideSpeed(flySpeed);
        const Ogre::Real climb = climbSpeed(flySpeed);

        //                                     step (x left, y up, z forward)     jet speed
        switch (key)
        {
        case OIS::KC_W: found = {Ogre::Vector3(0, 0, flySpeed),        jetForward};  return true;
        case OIS::KC_S: found = {Ogre::Vector3(0, 0, -side),           jetBackward}; return true;
        case OIS::KC_A: found = {Ogre::Vector3(side, 0, 0),            jetSideways}; return true;
        case OIS::KC_D: found = {Ogre::Vector3(-side, 0, 0),           jetSideways}; return true;
        case OIS::KC_Q: found = {Ogre::Vector3(0, climb, 0),           jetVertical}; return true;
        case OIS::KC_E: found = {Ogre::Vector3(0, -climb, 0),          jetVertical}; return true;
        default:        return false;
        }
    }

    // Mouse motion steers unless the right button is held, which frees the mouse.
    inline bool steers(const OIS::MouseState& state)
    {
        return !state.buttonDown(OIS::MB_Right);
    }

    // A step's velocity (units a second along the ship's axes) and turn
    // (degrees: x to the right, y raising the nose) over `seconds`: the
    // keys' and the mouse's, with the pad's share added.
    inline Ogre::Vector3 velocity(const Ogre::Vector3& keys, const PadReading& pad)
    {
        return keys + pad.velocity;
    }
    inline Ogre::Vector2 turn(const Ogre::Vector2& mouseDelta, const PadReading& pad, Ogre::Real seconds)
    {
        return mouseDelta * FlightTuning::steeringRate + pad.turn * seconds;
    }

    // The pad and the jet as a snapshot has them, for a flight that goes
    // on from it: a replay, or a ghost from its recording's start.
    inline void restore(const FlightSnapshot& state, PadReading& pad, Ogre::ParticleSystem* jet)
    {
        for (int i = 0; i < 4; ++i)
            pad.axes[i] = state.padAxes[i];
        pad.climbing = state.padClimbing;
        pad.sinking = state.padSinking;
        pad.velocity = state.padVelocity;
        if (state.jetVisible)
            JetEffect::show(jet, state.jetSpeed);
        else
            JetEffect::hide(jet);
    }
}

#endif
