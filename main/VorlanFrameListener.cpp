#include "VorlanFrameListener.h"

#include "ChaseCamera.h"
#include "FlightControls.h"
#include "FlightTuning.h"
#include "JetEffect.h"
#include "VorlanFlyCharacter.h"
#include "platform/Platform.h"

#include "JetSound.h"

#include <filesystem>
#include <iostream>

using namespace FlightTuning;

namespace
{
    // Setting an orientation makes it unit length again, which may change
    // its last bits; after a few rounds it reads back as it was set.
    const int UNIT_ROUNDS = 8;

    // Where G looks for the newest flight file: the run directory, and the
    // folder a browser page keeps the flight files opened in it.
    const std::vector<Ogre::String> GHOST_FOLDERS = {".", "flights"};
}

VorlanFrameListener::VorlanFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : ExampleFrameListener(window, camera, true, true, false),
      character(nullptr),
      chaseCamera(nullptr),
      velocity(Ogre::Vector3::ZERO),
      mouseDelta(Ogre::Vector2::ZERO),
      keepRunning(true),
      flySpeed(forwardSpeed),
      pad(&cockpit),
      tape(*this, pad.layout)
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

namespace
{
    // How long a thread saving the recording from outside waits for a frame
    // to let go of the tape: one that holds it longer is the one stuck.
    const std::chrono::seconds LONGEST_WAIT_FOR_THE_TAPE(1);
}

bool VorlanFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    std::lock_guard<std::timed_mutex> holding(tapeInUse);
    return flightFrame(event);
}

void VorlanFrameListener::saveRecordingFromOutside()
{
    std::unique_lock<std::timed_mutex> holding(tapeInUse, std::defer_lock);
    if (holding.try_lock_for(LONGEST_WAIT_FOR_THE_TAPE))
        tape.writeFromOutside();
}

bool VorlanFrameListener::flightFrame(const Ogre::FrameEvent& event)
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
    // recording or replay, which gives the steps this frame takes.
    if (joystick)
        pad.capture(inputManager, joystick);
    tape.frame(event.timeSinceLastFrame);
    Ogre::Real seconds = 0;
    while (tape.nextStep(seconds))
        flyStep(seconds);

    // Extensions, after the steps: the view the user chose, of the ship as
    // it is now; the ghost, on the wall clock.
    for (; pad.cameraPresses > 0; --pad.cameraPresses)
        nextView();
    views.update(*character);
    ghost.update(event.timeSinceLastFrame, character->mainNode->getPosition());

    // 10.
    return keepRunning;
}

void VorlanFrameListener::flyStep(Ogre::Real dt)
{
    // Extensions: what the pad adds to the keys' velocity and the mouse's turn.
    pad.read(flySpeed, character->jetParticles);
    const Ogre::Vector3 from = character->mainNode->getPosition();

    // 4. to 7. Fly along the ship's own axes, lifted above the terrain, then
    // turn by the mouse's motion; the pad's share adds to both.
    character->fly(FlightControls::velocity(velocity, pad), FlightControls::turn(mouseDelta, pad, dt), dt);

    // 8. The camera eases towards the markers as they are after this frame's
    // move and turn. The markers' cached world positions are refreshed only
    // when the scene graph is next updated, so they are derived here from
    // the ship's node, which is always current.
    if (chaseCamera)
    {
        Ogre::SceneNode* ship = character->mainNode;
        const Ogre::Vector3 cameraGoal = ship->convertLocalToWorldPosition(character->cameraNode->getPosition());
        const Ogre::Vector3 lookGoal = ship->convertLocalToWorldPosition(character->sightNode->getPosition());
        chaseCamera->follow(VorlanFlyCharacter::withinWorld(cameraGoal), VorlanFlyCharacter::withinWorld(lookGoal));
    }

    // Extensions, after the step: the heads-up display and the jet's sound.
    cockpit.update(dt, *character, from, *camera);

    // 9. This frame's mouse motion is used up.
    mouseDelta = Ogre::Vector2::ZERO;
}

bool VorlanFrameListener::mouseMoved(const OIS::MouseEvent& event)
{
    // Extensions: the flight tape records the event, or holds it back.
    if (!tape.mouseMoved(event))
        return true;

    // Holding the right button frees the mouse without steering.
    const OIS::MouseState& state = event.state;
    if (FlightControls::steers(state))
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
    if (!tape.keyPressed(event) || cockpit.keyPressed(event.key))
        return true;
    switch (frameworkKeyPressed(event.key))
    {
    case FrameworkKey::NONE:
        break;
    case FrameworkKey::SCREENSHOT_NOT_SAVED:
        // The statistics overlay that shows the framework's note is
        // usually hidden in flight.
        cockpit.hud.showNote(screenshotNote);
        return true;
    default:
        return true;
    }

    if (event.key == OIS::KC_ESCAPE)
    {
        keepRunning = false;
        return true;
    }
    if (event.key == OIS::KC_C)
    {
        nextView();
        return true;
    }
    if (event.key == OIS::KC_G)
    {
        toggleGhost();
        return true;
    }
    FlightControls::FlightKey key;
    if (FlightControls::flightKey(event.key, flySpeed, key))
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
    FlightControls::FlightKey key;
    if (FlightControls::flightKey(event.key, flySpeed, key))
    {
        velocity -= key.step;
        JetEffect::hide(character->jetParticles);
    }
    return true;
}

FlightSnapshot VorlanFrameListener::snapshot()
{
    FlightSnapshot state;
    // The orientation as the node will read back once it is set again.
    Ogre::SceneNode& ship = *character->mainNode;
    Ogre::Quaternion orientation = ship.getOrientation();
    for (int round = 0; round < UNIT_ROUNDS; ++round)
    {
        ship.setOrientation(orientation);
        if (ship.getOrientation() == orientation)
            break;
        orientation = ship.getOrientation();
    }
    state.shipPosition = ship.getPosition();
    state.shipOrientation = ship.getOrientation();
    state.cameraPosition = chaseCamera ? chaseCamera->cameraNode->getPosition() : Ogre::Vector3::ZERO;
    state.lookPosition = chaseCamera ? chaseCamera->targetNode->getPosition() : Ogre::Vector3::ZERO;
    state.velocity = velocity;
    state.mouseDelta = mouseDelta;
    for (int i = 0; i < 4; ++i)
        state.padAxes[i] = pad.axes[i];
    state.padClimbing = pad.climbing;
    state.padSinking = pad.sinking;
    state.padVelocity = pad.velocity;
    state.jetVisible = character->jetParticles->getVisible();
    state.jetSpeed = character->jetParticles->getSpeedFactor();
    state.hudWanted = cockpit.hudWanted;
    state.soundLevel = cockpit.jetSound ? cockpit.jetSound->level() : 0;
    return state;
}

void VorlanFrameListener::restore(const FlightSnapshot& state)
{
    character->mainNode->setPosition(state.shipPosition);
    character->mainNode->setOrientation(state.shipOrientation);
    if (chaseCamera)
    {
        chaseCamera->cameraNode->setPosition(state.cameraPosition);
        chaseCamera->targetNode->setPosition(state.lookPosition);
    }
    velocity = state.velocity;
    mouseDelta = state.mouseDelta;
    FlightControls::restore(state, pad, character->jetParticles);
    cockpit.hudWanted = state.hudWanted;
    if (cockpit.jetSound)
        cockpit.jetSound->setLevel(state.soundLevel);
}

void VorlanFrameListener::letGo()
{
    velocity = Ogre::Vector3::ZERO;
    pad.letGo();
    if (character)
        JetEffect::hide(character->jetParticles);
}

void VorlanFrameListener::nextView()
{
    if (!character)
        return;
    views.cycle(*camera, chaseCamera, *character);
    cockpit.hud.showNote(Ogre::String("Camera: ") + CameraViews::nameOf(views.current()));
}

void VorlanFrameListener::toggleGhost()
{
    if (!character)
        return;
    if (ghost.isFlying())
    {
        ghost.stop();
        cockpit.hud.showNote("Ghost gone");
        return;
    }
    // The flight recorded or opened last in this run, else the one written
    // last in the run directory. A damaged file ends the flight with the
    // error box, as a replay's does.
    if (tape.lastWritten() != seenWritten)
        latestFlight = seenWritten = tape.lastWritten();
    std::error_code missing;
    const Ogre::String newest = !latestFlight.empty() && std::filesystem::exists(latestFlight, missing)
                                    ? latestFlight
                                    : FlightFile::newest(GHOST_FOLDERS);
    if (newest.empty())
    {
        Ogre::LogManager::getSingleton().logMessage("Ghost: no flight file to race");
        cockpit.hud.showNote("No flight file to race: R records one");
        return;
    }
    ghost.start(FlightFile::read(newest), newest, character->sceneManager, tape.terrain);
}

void VorlanFrameListener::noteOpenedFlight(const Ogre::String& fileName)
{
    if (tape.lastWritten() != seenWritten)
        seenWritten = tape.lastWritten();
    latestFlight = fileName;
}

void VorlanFrameListener::showNote(const Ogre::String& text)
{
    cockpit.hud.showNote(text);
}
