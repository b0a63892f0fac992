#include "FlightTape.h"

#include "ChaseCamera.h"
#include "JetEffect.h"
#include "JetSound.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include "InputLimits.h"

#include <OgreLogManager.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>

using Event = FlightRecording::Event;

namespace
{
    const char* const STATUS_CAPTION = "Vorlan/Hud/Tape";
    const Ogre::Real NOTICE_SECONDS = 3;            // how long "Saved flight_N.flight" stays
    // Setting an orientation makes it unit length again, which may change
    // its last bits; after a few rounds it reads back as it was set.
    const int UNIT_ROUNDS = 8;

    // Keys of the keyboard that still work while a file flies.
    bool viewerKey(OIS::KeyCode key)
    {
        return key == OIS::KC_ESCAPE || key == OIS::KC_H || key == OIS::KC_F || key == OIS::KC_M ||
               key == OIS::KC_SYSRQ;
    }

    // Whole seconds gone by; a whole flight's length rounded, since summing
    // sixtieths falls a little short of the minute.
    Ogre::String minutesAndSeconds(double seconds, bool rounded = false)
    {
        const long whole = std::lround(rounded ? seconds : std::floor(seconds));
        char text[48];
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
        return text;
    }

    void logLine(const Ogre::String& line)
    {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage(line);
    }
}

FlightTape::FlightTape(VorlanFrameListener& listener)
    : listener(listener),
      mode(Mode::IDLE),
      nextFrame(0),
      nextEvent(0),
      feeding(false),
      elapsed(0),
      length(0),
      framedLength(0),
      full(false),
      noticeLeft(0),
      statusCaption(nullptr)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays && overlays->hasOverlayElement(STATUS_CAPTION))
    {
        statusCaption = overlays->getOverlayElement(STATUS_CAPTION);
        statusCaption->hide();
    }
}

FlightTape::~FlightTape()
{
    // Escape, a closed window or an error: the flight is written all the same.
    if (mode == Mode::RECORDING)
        write();
}

bool FlightTape::keyPressed(const OIS::KeyEvent& event)
{
    // A file's keys fly; the program's are the user's alone.
    if (feeding)
        return !FlightRecording::programKey(event.key);
    if (mode == Mode::REPLAYING)
    {
        if (viewerKey(event.key))
            return true;
        heldBack.insert(event.key);
        return false;
    }
    if (event.key == OIS::KC_R)
    {
        if (mode == Mode::IDLE)
            record();
        else
            stop();
        return false;
    }
    if (mode == Mode::RECORDING && !FlightRecording::programKey(event.key))
        note(Event::KEY_DOWN, event.key, 0, 0, 0);
    return true;
}

bool FlightTape::keyReleased(const OIS::KeyEvent& event)
{
    if (feeding)
        return !FlightRecording::programKey(event.key);
    // The release of a key whose press the replay held back goes with it.
    if (heldBack.erase(event.key))
        return false;
    if (mode == Mode::REPLAYING)
        return viewerKey(event.key);
    if (event.key == OIS::KC_R)
        return false;
    if (mode == Mode::RECORDING && !FlightRecording::programKey(event.key))
        note(Event::KEY_UP, event.key, 0, 0, 0);
    return true;
}

bool FlightTape::mouseMoved(const OIS::MouseEvent& event)
{
    if (feeding)
        return true;
    if (mode == Mode::REPLAYING)
        return false;
    if (mode == Mode::RECORDING)
        note(Event::MOUSE_MOVE, 0, event.state.X.rel, event.state.Y.rel, event.state.buttons);
    return true;
}

bool FlightTape::mouseButton(const OIS::MouseEvent& event, OIS::MouseButtonID id, bool pressed)
{
    if (feeding)
        return true;
    if (mode == Mode::REPLAYING)
        return false;
    if (mode == Mode::RECORDING)
        note(pressed ? Event::MOUSE_DOWN : Event::MOUSE_UP, id, 0, 0, event.state.buttons);
    return true;
}

bool FlightTape::buttonPressed(const OIS::JoyStickEvent& event, int button)
{
    if (mode == Mode::REPLAYING)
        return true;
    if (mode == Mode::RECORDING)
        note(Event::PAD_DOWN, button, 0, 0, 0);
    return listener.pad.buttonPressed(event, button);
}

bool FlightTape::buttonReleased(const OIS::JoyStickEvent& event, int button)
{
    if (mode == Mode::REPLAYING)
        return true;
    if (mode == Mode::RECORDING)
        note(Event::PAD_UP, button, 0, 0, 0);
    return listener.pad.buttonReleased(event, button);
}

bool FlightTape::axisMoved(const OIS::JoyStickEvent& event, int axis)
{
    if (mode == Mode::REPLAYING)
        return true;
    if (mode == Mode::RECORDING && axis >= 0 && axis < static_cast<int>(event.state.mAxes.size()))
        note(Event::PAD_AXIS, axis, event.state.mAxes[axis].abs, 0, 0);
    return listener.pad.axisMoved(event, axis);
}

Ogre::Real FlightTape::frame(Ogre::Real measured)
{
    if (noticeLeft > 0)
    {
        noticeLeft -= measured;
        if (noticeLeft <= 0 && mode == Mode::IDLE)
            showStatus("");
    }

    switch (mode)
    {
    case Mode::IDLE:
        return measured;

    case Mode::ARMED:
        begin();
        [[fallthrough]];
    case Mode::RECORDING:
        if (full || !fits(length + FlightFile::frameLength(measured)))
            goOnInNextFile();
        flight.frames.push_back({flight.events.size(), measured});
        length += FlightFile::frameLength(measured);
        framedLength = length;
        elapsed += measured;
        showStatus("REC " + minutesAndSeconds(elapsed));
        return measured;

    case Mode::REPLAYING:
        break;
    }

    if (nextFrame == flight.frames.size())
    {
        stop();
        return measured;
    }
    if (nextFrame == 0)
        restore();
    const FlightRecording::Frame& now = flight.frames[nextFrame++];
    feeding = true;
    try
    {
        for (; nextEvent < now.eventsEnd; ++nextEvent)
            feed(flight.events[nextEvent]);
    }
    catch (...)
    {
        feeding = false;
        throw;
    }
    feeding = false;
    elapsed += now.seconds;
    showStatus("REPLAY " + minutesAndSeconds(elapsed) + " / " + minutesAndSeconds(flight.seconds(), true));
    return now.seconds;
}

void FlightTape::replay(FlightRecording recorded)
{
    if (mode == Mode::RECORDING)
        write();
    flight = std::move(recorded);
    mode = Mode::REPLAYING;
    nextFrame = nextEvent = 0;
    elapsed = 0;
    logLine("Flight tape: replaying " + std::to_string(flight.frames.size()) + " frames recorded by version " +
            flight.program);
}

void FlightTape::record()
{
    if (mode != Mode::IDLE)
        return;
    mode = Mode::ARMED;
    elapsed = 0;
}

void FlightTape::stop()
{
    switch (mode)
    {
    case Mode::RECORDING:
        write();
        break;
    case Mode::REPLAYING:
        letGo();
        logLine("Flight tape: the replay has ended; the flight is the user's");
        showStatus("");
        break;
    default:
        break;
    }
    mode = Mode::IDLE;
    flight = FlightRecording();
}

bool FlightTape::isRecording() const
{
    return mode == Mode::ARMED || mode == Mode::RECORDING;
}

bool FlightTape::isReplaying() const
{
    return mode == Mode::REPLAYING;
}

const Ogre::String& FlightTape::lastWritten() const
{
    return written;
}

const Ogre::String& FlightTape::status() const
{
    return statusText;
}

void FlightTape::begin()
{
    mode = Mode::RECORDING;
    flight = FlightRecording();
    flight.program = VORLAN_VERSION;
    flight.terrain = terrain.empty() ? Ogre::String("unknown") : terrain;

    FlightRecording::Start& start = flight.start;
    VorlanFlyCharacter& ship = *listener.character;
    Ogre::Quaternion orientation = ship.mainNode->getOrientation();
    for (int round = 0; round < UNIT_ROUNDS; ++round)
    {
        ship.mainNode->setOrientation(orientation);
        if (ship.mainNode->getOrientation() == orientation)
            break;
        orientation = ship.mainNode->getOrientation();
    }
    start.shipPosition = ship.mainNode->getPosition();
    start.shipOrientation = ship.mainNode->getOrientation();
    start.cameraPosition = listener.chaseCamera ? listener.chaseCamera->cameraNode->getPosition() : Ogre::Vector3::ZERO;
    start.lookPosition = listener.chaseCamera ? listener.chaseCamera->targetNode->getPosition() : Ogre::Vector3::ZERO;
    start.velocity = listener.velocity;
    start.mouseDelta = listener.mouseDelta;
    for (int i = 0; i < 4; ++i)
        start.padAxes[i] = listener.pad.axes[i];
    start.padClimbing = listener.pad.climbing;
    start.padSinking = listener.pad.sinking;
    start.padVelocity = listener.pad.velocity;
    start.jetVisible = ship.jetParticles->getVisible();
    start.jetSpeed = ship.jetParticles->getSpeedFactor();
    start.hudWanted = listener.cockpit.hudWanted;
    start.soundLevel = listener.cockpit.jetSound ? listener.cockpit.jetSound->level() : 0;
    length = framedLength = FlightFile::headerLength(flight);
    full = false;
    elapsed = 0;
    logLine("Flight tape: recording");
}

void FlightTape::restore()
{
    const FlightRecording::Start& start = flight.start;
    VorlanFlyCharacter& ship = *listener.character;
    ship.mainNode->setPosition(start.shipPosition);
    ship.mainNode->setOrientation(start.shipOrientation);
    if (listener.chaseCamera)
    {
        listener.chaseCamera->cameraNode->setPosition(start.cameraPosition);
        listener.chaseCamera->targetNode->setPosition(start.lookPosition);
    }
    listener.velocity = start.velocity;
    listener.mouseDelta = start.mouseDelta;
    for (int i = 0; i < 4; ++i)
        listener.pad.axes[i] = start.padAxes[i];
    listener.pad.climbing = start.padClimbing;
    listener.pad.sinking = start.padSinking;
    listener.pad.velocity = start.padVelocity;
    if (start.jetVisible)
        JetEffect::show(ship.jetParticles, start.jetSpeed);
    else
        JetEffect::hide(ship.jetParticles);
    listener.cockpit.hudWanted = start.hudWanted;
    if (listener.cockpit.jetSound)
        listener.cockpit.jetSound->setLevel(start.soundLevel);
}

void FlightTape::feed(const Event& event)
{
    OIS::MouseState mouse;
    mouse.X.rel = event.x;
    mouse.Y.rel = event.y;
    mouse.buttons = event.buttons;
    OIS::JoyStickState pad;
    const OIS::KeyCode key = static_cast<OIS::KeyCode>(event.code);
    switch (event.kind)
    {
    case Event::KEY_DOWN:
        listener.keyPressed(OIS::KeyEvent(nullptr, key, 0));
        break;
    case Event::KEY_UP:
        listener.keyReleased(OIS::KeyEvent(nullptr, key, 0));
        break;
    case Event::MOUSE_MOVE:
        listener.mouseMoved(OIS::MouseEvent(nullptr, mouse));
        break;
    case Event::MOUSE_DOWN:
        listener.mousePressed(OIS::MouseEvent(nullptr, mouse), static_cast<OIS::MouseButtonID>(event.code));
        break;
    case Event::MOUSE_UP:
        listener.mouseReleased(OIS::MouseEvent(nullptr, mouse), static_cast<OIS::MouseButtonID>(event.code));
        break;
    case Event::PAD_AXIS:
        pad.mAxes.resize(event.code + 1);
        pad.mAxes[event.code].abs = event.x;
        listener.pad.axisMoved(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    case Event::PAD_DOWN:
        listener.pad.buttonPressed(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    case Event::PAD_UP:
        listener.pad.buttonReleased(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    }
}

void FlightTape::letGo()
{
    // The file's keys and sticks are no longer held; the user's are read
    // from the next events on.
    listener.velocity = Ogre::Vector3::ZERO;
    listener.pad.letGo();
    if (listener.character)
        JetEffect::hide(listener.character->jetParticles);
}

void FlightTape::note(Event::Kind kind, int code, int x, int y, int buttons)
{
    // Once the file is full, the frame's events are left to the next file's
    // start, which holds what they did.
    const Event event{kind, code, x, y, buttons};
    const std::size_t added = FlightFile::eventLength(event);
    if (full || !fits(length + added))
    {
        full = true;
        return;
    }
    flight.events.push_back(event);
    length += added;
}

bool FlightTape::fits(std::size_t textLength) const
{
    return textLength + FlightFile::endLength(flight.frames.size() + 1) <= InputLimits::LARGEST_FLIGHT_FILE;
}

void FlightTape::goOnInNextFile()
{
    // The file ends with the frame before; this frame's events (already
    // flown) are in the next file's start state, as at any recording's start.
    flight.events.resize(flight.frames.empty() ? 0 : flight.frames.back().eventsEnd);
    const std::size_t bytes = framedLength + FlightFile::endLength(flight.frames.size());
    if (!flight.frames.empty() && write())
    {
        logLine("Flight tape: " + written + " is full, " + std::to_string(bytes) + " bytes of the " +
                std::to_string(InputLimits::LARGEST_FLIGHT_FILE) + " a flight file may hold: the recording "
                "goes on in the next file");
        listener.cockpit.hud.showNote(written + " is full: recording on in the next file");
    }
    begin();
}

bool FlightTape::write()
{
    mode = Mode::IDLE;
    try
    {
        written = FlightFile::writeNext(flight);
        logLine("Flight tape: " + written + " holds " + std::to_string(flight.frames.size()) + " frames, " +
                minutesAndSeconds(flight.seconds(), true));
        showStatus("Saved " + written);
        noticeLeft = NOTICE_SECONDS;
        return true;
    }
    catch (const std::exception& error)
    {
        // The run goes on; the file is lost, and the user is told why.
        const Ogre::String what = Ogre::String("The flight could not be written: ") + error.what();
        std::cerr << what << std::endl;
        logLine(what);
        showStatus("Flight not saved");
        noticeLeft = NOTICE_SECONDS;
        return false;
    }
}

void FlightTape::showStatus(const Ogre::String& text)
{
    if (text == statusText)
        return;
    statusText = text;
    if (!statusCaption)
        return;
    statusCaption->setCaption(text);
    if (text.empty())
        statusCaption->hide();
    else
        statusCaption->show();
}
