#include "VorlanFrameListener.h"

#include "ChaseCamera.h"
#include "FlightTuning.h"
#include "FrameworkKeys.h"
#include "JetEffect.h"
#include "VorlanFlyCharacter.h"
#include "platform/Platform.h"

#include "InputLimits.h"

#include <iostream>

using namespace FlightTuning;

namespace
{
    // The world the flight keeps to: as far from the origin along each axis
    // as a flight file's start may be, so that however fast a flight flies
    // (a file may ask for 100000 units a second) the camera keeps a view of
    // it, and a recording begun anywhere reads back.
    Ogre::Vector3 withinWorld(const Ogre::Vector3& position)
    {
        const Ogre::Real farthest = Ogre::Real(InputLimits::FARTHEST_POSITION);
        return Ogre::Vector3(Ogre::Math::Clamp(position.x, -farthest, farthest),
                             Ogre::Math::Clamp(position.y, -farthest, farthest),
                             Ogre::Math::Clamp(position.z, -farthest, farthest));
    }
}

VorlanFrameListener::VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : ExampleFrameListener(window, camera, true, true, false),
      character(nullptr),
      chaseCamera(nullptr),
      velocity(Ogre::Vector3::ZERO),
      mouseDelta(Ogre::Vector2::ZERO),
      keepRunning(true),
      flySpeed(forwardSpeed),
      pad(cockpit),
      tape(*this)
{
    if (keyboard)
        keyboard->setEventCallback(this);
    if (mouse)
        mouse->setEventCallback(this);

    // Extensions: a request from outside to stop (Ctrl+C, say) ends the
    // flight as Escape does, so that a recording is written; the demo flies
    // with the statistics hidden, so the first F
    // shows them; a pad, when there is one, sends its events through the
    // flight tape to its reading.
    platform::catchStopRequests();
    statsOn = false;
    if (joystick)
    {
        joystick->setBuffered(true);
        joystick->setEventCallback(&tape);
        Ogre::LogManager::getSingleton().logMessage("Gamepad: \"" + joystick->vendor() +
                                                    "\" flies beside the keyboard and mouse");
    }
    else
    {
        Ogre::LogManager::getSingleton().logMessage("Gamepad: none found; flying on keyboard and mouse");
    }
}

VorlanFrameListener::~VorlanFrameListener()
{
}

bool VorlanFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    // 1. A closed window has released the devices already. Extensions: a
    // request from outside to stop ends the flight as Escape does.
    if (window->isClosed())
        return false;
    const std::string stopRequest = platform::stopRequested();
    if (!stopRequest.empty())
    {
        const Ogre::String line = "Stopped by " + stopRequest + ": the flight ends as with Escape";
        Ogre::LogManager::getSingleton().logMessage(line);
        std::cerr << line << std::endl;
        // A recording is written at once, not on the way out: Windows
        // gives a program whose console was closed only seconds.
        tape.stop();
        return keepRunning = false;
    }

    // 2. The buffered events reach the handlers during these captures.
    if (mouse)
        mouse->capture();
    if (keyboard)
        keyboard->capture();

    // 3. Without a ship there is nothing to fly.
    if (!character)
        return keepRunning;

    // Extensions, before the step: the pad's events; the flight tape's
    // recording or replay, and the time step flown; what the pad adds to the
    // keys' velocity and the mouse's turn; the framework keys' cooldown.
    if (joystick)
        pad.capture(inputManager, joystick);
    const Ogre::Real dt = tape.frame(event.timeSinceLastFrame);
    pad.read(flySpeed, character->jetParticles);
    FrameworkKeys::countDown(*this, dt);
    const Ogre::Vector3 from = character->mainNode->getPosition();

    // 4. Fly along the ship's own axes, so forward follows the nose; the
    // pad's share (an extension) adds to the keys'.
    character->velocity = velocity + pad.velocity;
    character->mainNode->translate(character->velocity * dt, Ogre::Node::TS_LOCAL);
    // Extensions: the ship stays within the world.
    const Ogre::Vector3 inside = withinWorld(character->mainNode->getPosition());
    if (inside != character->mainNode->getPosition())
        character->mainNode->setPosition(inside);

    // 5. Where the move took it, before any lift.
    character->position = character->mainNode->getPosition();

    // 6. Lift the ship back above the terrain when it has sunk too low; never pull it down.
    const Ogre::Vector3& position = character->position;
    character->terrainQuery->setRay(Ogre::Ray(Ogre::Vector3(position.x, probeHeight, position.z),
                                              Ogre::Vector3::NEGATIVE_UNIT_Y));
    Ogre::RaySceneQueryResult& hits = character->terrainQuery->execute();
    if (!hits.empty() && hits.front().worldFragment)
    {
        Ogre::Real lowest = hits.front().worldFragment->singleIntersection.y + groundClearance;
        if (lowest > position.y)
            character->mainNode->setPosition(position.x, lowest, position.z);
    }

    // 7. Steer: yaw about the world's vertical so turns never roll the ship;
    // the pad's turn (an extension) adds to the mouse's.
    const Ogre::Vector2 turn = mouseDelta * steeringRate + pad.turn * dt;
    character->mainNode->yaw(Ogre::Degree(-turn.x), Ogre::Node::TS_WORLD);
    character->mainNode->pitch(Ogre::Degree(-turn.y), Ogre::Node::TS_LOCAL);

    // 8. The camera eases towards the markers as they are after this frame's
    // move and turn. The markers' cached world positions are refreshed only
    // when the scene graph is next updated, so they are derived here from
    // the ship's node, which is always current.
    if (chaseCamera)
    {
        Ogre::SceneNode* ship = character->mainNode;
        Ogre::Vector3 cameraGoal = ship->convertLocalToWorldPosition(character->cameraNode->getPosition());
        Ogre::Vector3 lookGoal = ship->convertLocalToWorldPosition(character->sightNode->getPosition());
        chaseCamera->follow(withinWorld(cameraGoal), withinWorld(lookGoal));
    }

    // Extensions, after the step: the heads-up display and the jet's sound.
    cockpit.update(dt, *character, from, *camera);

    // 9. This frame's mouse motion is used up; 10.
    mouseDelta = Ogre::Vector2::ZERO;
    return keepRunning;
}

bool VorlanFrameListener::mouseMoved(const OIS::MouseEvent& event)
{
    // Extensions: the flight tape records the event, or holds it back.
    if (!tape.mouseMoved(event))
        return true;

    // Holding the right button frees the mouse without steering.
    const OIS::MouseState& state = event.state;
    if (!state.buttonDown(OIS::MB_Right))
        mouseDelta = Ogre::Vector2(Ogre::Real(state.X.rel), Ogre::Real(state.Y.rel));
    return true;
}

bool VorlanFrameListener::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    // Extensions: the flight tape records the event.
    tape.mouseButton(event, id, true);
    return true;
}

bool VorlanFrameListener::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    // Extensions: the flight tape records the event.
    tape.mouseButton(event, id, false);
    return true;
}

bool VorlanFrameListener::keyPressed(const OIS::KeyEvent& event)
{
    // Extensions: the flight tape records the event, or holds it back (R is
    // its own); then the keys beside the flight keys.
    if (!tape.keyPressed(event) || cockpit.keyPressed(event.key) || FrameworkKeys::keyPressed(*this, event.key))
        return true;

    if (event.key == OIS::KC_ESCAPE)
    {
        keepRunning = false;
        return true;
    }
    FlightKey key;
    if (flightKey(event.key, key))
    {
        velocity += key.step;
        JetEffect::show(character->jetParticles, key.jetSpeedFactor);
    }
    return true;
}

bool VorlanFrameListener::keyReleased(const OIS::KeyEvent& event)
{
    // Extensions: the flight tape records the event, or holds it back.
    if (!tape.keyReleased(event))
        return true;

    // A release whose press was never seen still takes its step off, and
    // any release hides the jet, even while other flight keys are held.
    FlightKey key;
    if (flightKey(event.key, key))
    {
        velocity -= key.step;
        JetEffect::hide(character->jetParticles);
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
