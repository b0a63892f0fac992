#ifndef FLIGHT_SNAPSHOT_H
#define FLIGHT_SNAPSHOT_H

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

// Everything a flight's next frames depend on beside their input events:
// the flight controls hand it out and take it back (TapedFlight.h), and a
// flight file's header holds it (FlightFile.h).
struct FlightSnapshot
{
    Ogre::Vector3     shipPosition;
    Ogre::Quaternion  shipOrientation;    // of unit length, as the ship's node keeps it
    Ogre::Vector3     cameraPosition;     // the chase rig's camera node
    Ogre::Vector3     lookPosition;       // and its target node
    Ogre::Vector3     velocity;           // the flight keys' sum
    Ogre::Vector2     mouseDelta;         // the frame's mouse motion
    int               padAxes[4];         // the pad's raw deflection
    bool              padClimbing;
    bool              padSinking;
    Ogre::Vector3     padVelocity;        // the pad's share in the frame before
    bool              jetVisible;
    Ogre::Real        jetSpeed;
    bool              hudWanted;
    Ogre::Real        soundLevel;         // the jet sound's, 0 at rest to 1
};

#endif
