#include "VorlanFrameListener.h"

#include "ChaseCamera.h"
#include "FlightTuning.h"
#include "JetSound.h"
#include "Platform.h"
#include "VorlanFlyCharacter.h"

#include <exception>

using namespace FlightTuning;

namespace
{
    // A stick's deflection as a share of full, -1 to 1, with the dead zone
    // around the middle taken out so that the share still reaches 1.
    Ogre::Real deflection(int raw)
    {
        const Ogre::Real share = Ogre::Math::Clamp<Ogre::Real>(Ogre::Real(raw) / OIS::JoyStick::MAX_AXIS, -1, 1);
        const Ogre::Real beyond = std::fabs(share) - PadLayouts::deadZone;
        if (beyond <= 0)
            return 0;
        return (share < 0 ? -beyond : beyond) / (1 - PadLayouts::deadZone);
    }

    void logLine(const Ogre::String& line)
    {
        Ogre::LogManager::getSingleton().logMessage(line, Ogre::LML_NORMAL);
    }
}

VorlanFrameListener::VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : ExampleFrameListener(window, camera, true, true, true),
      character(nullptr),
      chaseCamera(nullptr),
      jetSound(nullptr),
      velocity(Ogre::Vector3::ZERO),
      mouseDelta(Ogre::Vector2::ZERO),
      keepRunning(true),
      flySpeed(forwardSpeed),
      hudWanted(true),
      padLayout(platform::padLayout()),
      padAxes{0, 0, 0, 0},
      padClimbing(false),
      padSinking(false),
      padVelocity(Ogre::Vector3::ZERO),
      padTurn(Ogre::Vector2::ZERO)
{
    // The demo flies with the statistics hidden, so the first F shows them.
    statsOn = false;
    if (keyboard)
        keyboard->setEventCallback(this);
    if (mouse)
        mouse->setEventCallback(this);
    if (joystick)
    {
        joystick->setEventCallback(this);
        logLine("Gamepad: \"" + joystick->vendor() + "\" flies beside the keyboard and mouse");
    }
    else
    {
        logLine("Gamepad: none found; flying on keyboard and mouse");
    }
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
    if (joystick)
        capturePad();

    if (!character)
        return keepRunning;
    readPad();

    hud.setVisible(hudWanted);

    // 1. Fly along the ship's own axes, so forward follows the nose.
    const Ogre::Vector3 from = character->mainNode->getPosition();
    character->velocity = velocity + padVelocity;
    character->mainNode->translate(character->velocity * event.timeSinceLastFrame, Ogre::Node::TS_LOCAL);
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
    const Ogre::Vector2 turn = mouseDelta * steeringRate + padTurn * event.timeSinceLastFrame;
    character->mainNode->yaw(Ogre::Degree(-turn.x), Ogre::Node::TS_WORLD);
    character->mainNode->pitch(Ogre::Degree(-turn.y), Ogre::Node::TS_LOCAL);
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

    // The engine's sound rises while anything drives the ship; it is heard
    // where the camera is.
    if (jetSound)
        jetSound->update(event.timeSinceLastFrame, character->velocity != Ogre::Vector3::ZERO,
                         character->mainNode->getPosition(), camera->getDerivedPosition(),
                         camera->getDerivedOrientation());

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
    case OIS::KC_M:
        if (jetSound)
            jetSound->toggleMute();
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

bool VorlanFrameListener::buttonPressed(const OIS::JoyStickEvent&, int button)
{
    if (button == padLayout.climbButton)
        padClimbing = true;
    else if (button == padLayout.sinkButton)
        padSinking = true;
    else if (button == padLayout.hudButton)
        hudWanted = !hudWanted;
    return true;
}

bool VorlanFrameListener::buttonReleased(const OIS::JoyStickEvent&, int button)
{
    if (button == padLayout.climbButton)
        padClimbing = false;
    else if (button == padLayout.sinkButton)
        padSinking = false;
    return true;
}

bool VorlanFrameListener::axisMoved(const OIS::JoyStickEvent& event, int axis)
{
    if (axis < 0 || axis >= static_cast<int>(event.state.mAxes.size()))
        return true;
    const int sticks[] = {padLayout.strafeAxis, padLayout.forwardAxis, padLayout.yawAxis, padLayout.pitchAxis};
    for (int i = 0; i < 4; ++i)
        if (axis == sticks[i])
            padAxes[i] = event.state.mAxes[axis].abs;
    return true;
}

void VorlanFrameListener::capturePad()
{
    try
    {
        joystick->capture();
    }
    catch (const std::exception& error)
    {
        // Unplugged, most likely: fly on without it, as without a pad.
        logLine(Ogre::String("Gamepad: lost (") + error.what() + "); flying on keyboard and mouse");
        try
        {
            inputManager->destroyInputObject(joystick);
        }
        catch (const std::exception&)
        {
        }
        joystick = nullptr;
        padAxes[0] = padAxes[1] = padAxes[2] = padAxes[3] = 0;
        padClimbing = padSinking = false;
    }
}

void VorlanFrameListener::readPad()
{
    const Ogre::Vector3 before = padVelocity;
    const Ogre::Real side = sideSpeed(flySpeed);
    const Ogre::Real climb = climbSpeed(flySpeed);

    // Up on a stick reads negative. Full deflection flies as fast as the
    // key in that direction: W forward, S backward, A and D sideways.
    const Ogre::Real ahead = -deflection(padAxes[1]);
    padVelocity.x = -deflection(padAxes[0]) * side;
    padVelocity.y = (padClimbing ? climb : 0) - (padSinking ? climb : 0);
    padVelocity.z = ahead * (ahead > 0 ? flySpeed : side);
    padTurn = Ogre::Vector2(deflection(padAxes[2]), deflection(padAxes[3])) * PadLayouts::turnRate;

    // The jet shows while the pad drives the ship, as it does for a key:
    // at the speed of the key whose way the pad flies most.
    const bool driving = padVelocity != Ogre::Vector3::ZERO;
    if (driving == (before != Ogre::Vector3::ZERO))
        return;
    if (!driving)
    {
        hideJet();
        return;
    }
    const Ogre::Vector3 share(std::fabs(padVelocity.x) / side, std::fabs(padVelocity.y) / climb,
                              std::fabs(padVelocity.z) / (padVelocity.z > 0 ? flySpeed : side));
    if (share.z >= share.x && share.z >= share.y)
        showJet(padVelocity.z > 0 ? jetForward : jetBackward);
    else
        showJet(share.x >= share.y ? jetSideways : jetVertical);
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
