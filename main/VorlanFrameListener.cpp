#include "VorlanFrameListener.h"

#include "ChaseCamera.h"
#include "FlightTuning.h"
#include "VorlanFlyCharacter.h"

using namespace FlightTuning;

VorlanFrameListener::VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : ExampleFrameListener(window, camera, true, true, false),
      character(nullptr),
      chaseCamera(nullptr),
      velocity(Ogre::Vector3::ZERO),
      mouseDelta(Ogre::Vector2::ZERO),
      keepRunning(true),
      flySpeed(forwardSpeed),
      hudWanted(true)
{
    // The demo flies with the statistics hidden, so the first F shows them.
    statsOn = false;
    if (keyboard)
        keyboard->setEventCallback(this);
    if (mouse)
        mouse->setEventCallback(this);
}

VorlanFrameListener::~VorlanFrameListener()
{
}

bool VorlanFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    // A closed window has released the devices already.
    if (window->isClosed())
        return false;

    // The toggle keys' cooldown stops counting once it has run out.
    if (timeUntilNextToggle >= 0)
        timeUntilNextToggle -= event.timeSinceLastFrame;

    // The buffered events reach the handlers during these captures.
    if (mouse)
        mouse->capture();
    if (keyboard)
        keyboard->capture();

    if (!character)
        return keepRunning;

    hud.setVisible(hudWanted);

    // 1. Fly along the ship's own axes, so forward follows the nose.
    const Ogre::Vector3 from = character->mainNode->getPosition();
    character->velocity = velocity;
    character->mainNode->translate(velocity * event.timeSinceLastFrame, Ogre::Node::TS_LOCAL);
    character->position = character->mainNode->getPosition();

    // 2. Lift the ship back above the terrain when it has sunk too low; never pull it down.
    const Ogre::Vector3& position = character->position;
    character->terrainQuery->setRay(Ogre::Ray(Ogre::Vector3(position.x, probeHeight, position.z),
                                              Ogre::Vector3::NEGATIVE_UNIT_Y));
    Ogre::RaySceneQueryResult& hits = character->terrainQuery->execute();
    const bool overGround = !hits.empty() && hits.front().worldFragment;
    const Ogre::Real ground = overGround ? hits.front().worldFragment->singleIntersection.y : 0;
    if (overGround)
    {
        Ogre::Real lowest = ground + groundClearance;
        if (lowest > position.y)
            character->mainNode->setPosition(position.x, lowest, position.z);
    }

    // 3. Steer: yaw about the world's vertical so turns never roll the ship.
    character->mainNode->yaw(Ogre::Degree(-mouseDelta.x * steeringRate), Ogre::Node::TS_WORLD);
    character->mainNode->pitch(Ogre::Degree(-mouseDelta.y * steeringRate), Ogre::Node::TS_LOCAL);
    hud.update(from, character->mainNode->getPosition(), event.timeSinceLastFrame,
               character->mainNode->getOrientation(), overGround ? &ground : nullptr);

    // 4. The camera eases towards the markers as they are after this frame's
    // move and turn. The markers' cached world positions are refreshed only
    // when the scene graph is next updated, so they are derived here from
    // the ship's node, which is always current.
    if (chaseCamera)
    {
        Ogre::SceneNode* ship = character->mainNode;
        Ogre::Vector3 cameraGoal = ship->convertLocalToWorldPosition(character->cameraNode->getPosition());
        Ogre::Vector3 lookGoal = ship->convertLocalToWorldPosition(character->sightNode->getPosition());
        chaseCamera->follow(cameraGoal, lookGoal);
    }

    mouseDelta = Ogre::Vector2::ZERO;
    return keepRunning;
}

bool VorlanFrameListener::mouseMoved(const OIS::MouseEvent& event)
{
    // Holding the right button frees the mouse without steering.
    const OIS::MouseState& state = event.state;
    if (!state.buttonDown(OIS::MB_Right))
        mouseDelta = Ogre::Vector2(Ogre::Real(state.X.rel), Ogre::Real(state.Y.rel));
    return true;
}

bool VorlanFrameListener::mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID)
{
    return true;
}

bool VorlanFrameListener::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID)
{
    return true;
}

bool VorlanFrameListener::keyPressed(const OIS::KeyEvent& event)
{
    switch (event.key)
    {
    case OIS::KC_ESCAPE:
        keepRunning = false;
        return true;
    case OIS::KC_H:
        hudWanted = !hudWanted;
        return true;
    case OIS::KC_F:
        if (timeUntilNextToggle <= 0)
            toggleStatistics();
        return true;
    case OIS::KC_SYSRQ:
        if (timeUntilNextToggle <= 0)
            saveScreenshot();
        return true;
    default:
        break;
    }
    FlightKey key;
    if (flightKey(event.key, key))
    {
        velocity += key.step;
        showJet(key.jetSpeedFactor);
    }
    return true;
}

bool VorlanFrameListener::keyReleased(const OIS::KeyEvent& event)
{
    // A release whose press was never seen still takes its step off.
    FlightKey key;
    if (flightKey(event.key, key))
    {
        velocity -= key.step;
        hideJet();
    }
    return true;
}

bool VorlanFrameListener::flightKey(OIS::KeyCode key, FlightKey& found) const
{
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

void VorlanFrameListener::showJet(Ogre::Real speedFactor)
{
    Ogre::ParticleSystem* jet = character->jetParticles;
    jet->clear();
    jet->setSpeedFactor(speedFactor);
    jet->setVisible(true);
}

void VorlanFrameListener::hideJet()
{
    // Any release hides the jet, even while other flight keys are still held.
    Ogre::ParticleSystem* jet = character->jetParticles;
    jet->clear();
    jet->setSpeedFactor(jetAtRest);
    jet->setVisible(false);
}
