#ifndef JET_EFFECT_H
#define JET_EFFECT_H

#include <OgreParticleSystem.h>

#include "FlightTuning.h"

// The ship's jet as the flight keys switch it: shown afresh at a key's
// particle speed on its press, hidden on any release. The pad switches it
// the same way.
namespace JetEffect
{
    inline void show(Ogre::ParticleSystem* jet, Ogre::Real speedFactor)
    {
        jet->clear();
        jet->setSpeedFactor(speedFactor);
        jet->setVisible(true);
    }

    inline void hide(Ogre::ParticleSystem* jet)
    {
        jet->clear();
        jet->setSpeedFactor(FlightTuning::jetAtRest);
        jet->setVisible(false);
    }
}

#endif
