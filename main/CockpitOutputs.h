#ifndef COCKPIT_OUTPUTS_H
#define COCKPIT_OUTPUTS_H

#include "FlightHud.h"

#include <OIS.h>

class JetSound;
class VorlanFlyCharacter;
namespace Ogre { class Camera; }

// What the flight shows and plays beside the scene: the heads-up display
// over the view (H shows and hides it) and the jet's sound heard from the
// camera (M mutes it). Both read the ship once a frame, after its step.
class CockpitOutputs
{
public:
    CockpitOutputs();

    bool keyPressed(OIS::KeyCode key);  // H and M; false for any other key
    void toggleHud();                   // H, or the pad's Y

    // After the ship's step of `seconds`: `from` is where it was before it.
    void update(Ogre::Real seconds, const VorlanFlyCharacter& ship, const Ogre::Vector3& from,
                const Ogre::Camera& ear);

    FlightHud   hud;                    // speed, height, altitude and heading over the view
    bool        hudWanted;              // the user wants the heads-up display (H)
    JetSound*   jetSound;               // the engine's sound; not owned, may stay null
};

#endif
