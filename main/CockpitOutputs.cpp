#include "CockpitOutputs.h"

#include "JetSound.h"
#include "VorlanFlyCharacter.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>

CockpitOutputs::CockpitOutputs()
    : hudWanted(true),
      jetSound(nullptr)
{
}

bool CockpitOutputs::keyPressed(OIS::KeyCode key)
{
    switch (key)
    {
    case OIS::KC_H:
        toggleHud();
        return true;
    case OIS::KC_M:
        if (jetSound)
            jetSound->toggleMute();
        return true;
    default:
        return false;
    }
}

void CockpitOutputs::toggleHud()
{
    hudWanted = !hudWanted;
}

void CockpitOutputs::update(Ogre::Real seconds, const VorlanFlyCharacter& ship, const Ogre::Vector3& from,
                            const Ogre::Camera& ear)
{
    // The ground below is what the ship's terrain probe found in this step.
    const Ogre::RaySceneQueryResult& hits = ship.terrainQuery->getLastResults();
    const bool overGround = !hits.empty() && hits.front().worldFragment;
    const Ogre::Real ground = overGround ? hits.front().worldFragment->singleIntersection.y : 0;

    hud.setVisible(hudWanted);
    hud.update(from, ship.mainNode->getPosition(), seconds, ship.mainNode->getOrientation(),
               overGround ? &ground : nullptr);

    // The engine's sound rises while anything drives the ship; it is heard
    // where the camera is.
    if (jetSound)
        jetSound->update(seconds, ship.velocity != Ogre::Vector3::ZERO, ship.mainNode->getPosition(),
                         ear.getDerivedPosition(), ear.getDerivedOrientation());
}
