#ifndef FLIGHT_TUNING_H
#define FLIGHT_TUNING_H

#include <OgreColourValue.h>
#include <OgreVector.h>

// The flight demo's tuning, in one place: the demo reads it from here, and
// so do its tests, the benchmark and the media viewer, so that they follow
// any change. The ship faces its local +Z, +Y is up and +X is to its left.
namespace FlightTuning
{
    // Flight keys: units a second along the ship's own axes.
    constexpr Ogre::Real  forwardSpeed     = 200;     // W; the listener's flySpeed starts here
    constexpr Ogre::Real  sideShare        = 0.5f;    // S, A and D fly at this share of flySpeed
    constexpr Ogre::Real  climbSlowdown    = 50;      // Q and E fly this much slower than A and D
    inline Ogre::Real     sideSpeed(Ogre::Real flySpeed)  { return sideShare * flySpeed; }
    inline Ogre::Real     climbSpeed(Ogre::Real flySpeed) { return sideSpeed(flySpeed) - climbSlowdown; }

    // The jet's particle speed while a flight key is held, by the key's move.
    constexpr Ogre::Real  jetForward       = 1.0f;    // W
    constexpr Ogre::Real  jetBackward      = 0.25f;   // S
    constexpr Ogre::Real  jetSideways      = 0.7f;    // A, D
    constexpr Ogre::Real  jetVertical      = 0.25f;   // Q, E
    constexpr Ogre::Real  jetAtRest        = 1.0f;    // once hidden

    // Mouse steering and the terrain below.
    constexpr Ogre::Real  steeringRate     = 0.15f;   // degrees the ship turns per unit of mouse motion
    constexpr Ogre::Real  groundClearance  = 10;      // the ship is held at least this far above the terrain
    constexpr Ogre::Real  probeHeight      = 10000;   // origin of the downward terrain probe: above any terrain

    // The ship's rig, in its own frame, and where it starts.
    const Ogre::Vector3   shipStart(0, 50, 0);
    const Ogre::Vector3   sightOffset(0, 0, 100);     // where the chase camera looks
    const Ogre::Vector3   cameraOffset(0, 10, -75);   // where the chase camera sits
    const Ogre::Vector3   jetOffset(0, 0, -10);       // the jet, behind the centre
    constexpr Ogre::Real  chaseTightness   = 0.05f;   // the demo's chase camera trails closer than a fresh rig

    // Lighting and sky.
    const Ogre::Vector3     lampPosition(0, 500, 0);  // a point light overhead
    const Ogre::ColourValue lampDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
    const Ogre::ColourValue lampSpecular(1.0f, 0.78f, 0.49f, 1.0f);
    const Ogre::ColourValue ambientLight(0.3f, 0.3f, 0.3f, 1.0f);
    constexpr Ogre::Real    skyDistance      = 5000;  // of the sky box's faces from the camera; its shader puts them on the far plane

    // The loading bar's share-out: the groups whose scripts it expects to
    // see parsed, the groups it expects to see loaded (the terrain's), and
    // the share of the bar the scripts fill.
    constexpr unsigned short loadingScriptGroups = 2;
    constexpr unsigned short loadingLoadGroups   = 2;
    constexpr Ogre::Real     loadingScriptShare  = 0.7f;
}

#endif
