#include "FlightTape.h"

#include "InputLimits.h"
#include "platform/WindowSystem.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>

using Event = FlightRecording::Event;

namespace
{
    const char* const STATUS_CAPTION = "Vorlan/Hud/Tape";
    const Ogre::Real NOTICE_SECONDS = 3;            // how long "Saved flight_N.flight" stays

    const Ogre::Real SLOWEST = 0.25f;               // a replay's speeds, in steps of two
    const Ogre::Real FASTEST = 4;

    // Keys of the keyboard that still work while a file flies.
    bool viewerKey(OIS::KeyCode key)
    {
        return key == OIS::KC_ESCAPE || key == OIS::KC_H || key == OIS::KC_F || key == OIS::KC_M ||
               key == OIS::KC_SYSRQ || key == OIS::KC_C;
    }

    // Keys that change how a flight is watched, never what it does (G
    // brings a ghost to race): never recorded, and a file's (recorded
    // before they were watching keys) go no further.
    bool watchingKey(int key)
    {
        return key == OIS::KC_SPACE || key == OIS::KC_LBRACKET || key == OIS::KC_RBRACKET || key == OIS::KC_BACK ||
               key == OIS::KC_C || key == OIS::KC_G;
    }

    // "1/4x", "1/2x", "1x", "2x", "4x".
    Ogre::String speedText(Ogre::Real speed)
    {
        return speed < 1 ? "1/" + std::to_string(std::lround(1 / speed)) + "x" : std::to_string(std::lround(speed)) + "x";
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

FlightTape::FlightTape(TapedFlight& controls, const PadLayout& pad)
    : controls(controls),
      padLayout(pad),
      mode(Mode::IDLE),
      measured(0),
      stepLeft(false),
      nextFrame(0),
      nextEvent(0),
      feeding(false),
      elapsed(0),
      replayClock(0),
      replaySpeed(1),
      paused(false),
      atStart(false),
      length(0),
      framedLength(0),
      full(false),
      noticeLeft(0),
      statusLine(STATUS_CAPTION)
{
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
        return !FlightRecording::programKey(event.key) && !watchingKey(event.key);
    if (mode == Mode::REPLAYING)
    {
        if (watchKey(event.key, true))
            return false;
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
    if (mode == Mode::RECORDING && !FlightRecording::programKey(event.key) && !watchingKey(event.key))
        note(Event::KEY_DOWN, event.key, 0, 0, 0);
    return true;
}

bool FlightTape::keyReleased(const OIS::KeyEvent& event)
{
    if (feeding)
        return !FlightRecording::programKey(event.key) && !watchingKey(event.key);
    // The release of a key whose press the replay held back goes with it.
    if (heldBack.erase(event.key))
        return false;
    if (mode == Mode::REPLAYING)
        return !watchKey(event.key, false) && viewerKey(event.key);
    if (event.key == OIS::KC_R)
        return false;
    if (mode == Mode::RECORDING && !FlightRecording::programKey(event.key) && !watchingKey(event.key))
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
    // While a file flies the pad watches it as the keys do: Start pauses,
    // Back starts again, the shoulders (which climb and sink in flight)
    // halve and double the speed; its display and camera buttons work.
    if (mode == Mode::REPLAYING)
    {
        if (button == padLayout.pauseButton)
            pause();
        else if (button == padLayout.restartButton)
            restart();
        else if (button == padLayout.climbButton)
            slower();
        else if (button == padLayout.sinkButton)
            faster();
        else if (button == padLayout.hudButton || button == padLayout.cameraButton)
            return controls.padHandler().buttonPressed(event, button);
        return true;
    }
    const bool watching = button == padLayout.pauseButton || button == padLayout.restartButton ||
                          button == padLayout.cameraButton;
    if (mode == Mode::RECORDING && !watching)
        note(Event::PAD_DOWN, button, 0, 0, 0);
    return controls.padHandler().buttonPressed(event, button);
}

bool FlightTape::buttonReleased(const OIS::JoyStickEvent& event, int button)
{
    if (mode == Mode::REPLAYING)
        return true;
    const bool watching = button == padLayout.pauseButton || button == padLayout.restartButton ||
                          button == padLayout.cameraButton;
    if (mode == Mode::RECORDING && !watching)
        note(Event::PAD_UP, button, 0, 0, 0);
    return controls.padHandler().buttonReleased(event, button);
}

bool FlightTape::axisMoved(const OIS::JoyStickEvent& event, int axis)
{
    if (mode == Mode::REPLAYING)
        return true;
    if (mode == Mode::RECORDING && axis >= 0 && axis < static_cast<int>(event.state.mAxes.size()))
        note(Event::PAD_AXIS, axis, event.state.mAxes[axis].abs, 0, 0);
    return controls.padHandler().axisMoved(event, axis);
}

void FlightTape::frame(Ogre::Real seconds)
{
    measured = seconds;
    stepLeft = true;
    if (noticeLeft > 0)
    {
        noticeLeft -= measured;
        if (noticeLeft <= 0 && mode == Mode::IDLE)
            statusLine.show("");
    }

    switch (mode)
    {
    case Mode::IDLE:
        return;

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
        statusLine.show("REC " + minutesAndSeconds(elapsed));
        return;

    case Mode::REPLAYING:
        break;
    }

    // A replay flown to its end leaves this frame to the user.
    if (nextFrame == flight.frames.size())
    {
        logEnd();
        stop();
        return;
    }
    if (atStart)
    {
        controls.restore(flight.start);
        atStart = false;
    }
    // Only the wall clock stretches: the steps stay the file's.
    if (!paused)
        replayClock += measured * replaySpeed;
}

bool FlightTape::nextStep(Ogre::Real& seconds)
{
    if (mode != Mode::REPLAYING)
    {
        seconds = measured;
        const bool step = stepLeft;
        stepLeft = false;
        return step;
    }
    // The file's frames that the replay's clock has reached.
    if (nextFrame == flight.frames.size() || elapsed + flight.frames[nextFrame].seconds > replayClock)
    {
        showReplayStatus();
        return false;
    }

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
    seconds = now.seconds;
    return true;
}

void FlightTape::replay(FlightRecording recorded)
{
    if (mode == Mode::RECORDING)
        write();
    flight = std::move(recorded);
    mode = Mode::REPLAYING;
    replaySpeed = 1;
    paused = false;
    restart();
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
        // The file's keys and sticks are no longer held; the user's are
        // read from the next events on.
        controls.letGo();
        logLine("Flight tape: the replay has ended; the flight is the user's");
        statusLine.show("");
        break;
    default:
        break;
    }
    mode = Mode::IDLE;
    flight = FlightRecording();
}

void FlightTape::pause()
{
    if (mode == Mode::REPLAYING)
        paused = !paused;
}

void FlightTape::faster()
{
    if (mode == Mode::REPLAYING)
        replaySpeed = std::min(FASTEST, replaySpeed * 2);
}

void FlightTape::slower()
{
    if (mode == Mode::REPLAYING)
        replaySpeed = std::max(SLOWEST, replaySpeed / 2);
}

void FlightTape::restart()
{
    if (mode != Mode::REPLAYING)
        return;
    nextFrame = nextEvent = 0;
    elapsed = replayClock = 0;
    atStart = true;
}

bool FlightTape::isPaused() const
{
    return mode == Mode::REPLAYING && paused;
}

Ogre::Real FlightTape::speed() const
{
    return replaySpeed;
}

std::size_t FlightTape::framesFlown() const
{
    return mode == Mode::REPLAYING ? nextFrame : 0;
}

bool FlightTape::watchKey(OIS::KeyCode key, bool pressed)
{
    switch (key)
    {
    case OIS::KC_SPACE:     if (pressed) pause();   return true;
    case OIS::KC_LBRACKET:  if (pressed) slower();  return true;
    case OIS::KC_RBRACKET:  if (pressed) faster();  return true;
    case OIS::KC_BACK:      if (pressed) restart(); return true;
    default:                return false;
    }
}

void FlightTape::showReplayStatus()
{
    statusLine.show("REPLAY " + minutesAndSeconds(elapsed) + " / " + minutesAndSeconds(flight.seconds(), true) + "  " +
               (paused ? Ogre::String("PAUSED") : speedText(replaySpeed)));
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
    return statusLine.text();
}

void FlightTape::begin()
{
    mode = Mode::RECORDING;
    flight = FlightRecording();
    flight.program = VORLAN_VERSION;
    flight.terrain = terrain.empty() ? Ogre::String("unknown") : terrain;

    flight.start = controls.snapshot();
    length = framedLength = FlightFile::headerLength(flight);
    full = false;
    elapsed = 0;
    logLine("Flight tape: recording");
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
        controls.keyHandler().keyPressed(OIS::KeyEvent(nullptr, key, 0));
        break;
    case Event::KEY_UP:
        controls.keyHandler().keyReleased(OIS::KeyEvent(nullptr, key, 0));
        break;
    case Event::MOUSE_MOVE:
        controls.mouseHandler().mouseMoved(OIS::MouseEvent(nullptr, mouse));
        break;
    case Event::MOUSE_DOWN:
        controls.mouseHandler().mousePressed(OIS::MouseEvent(nullptr, mouse), static_cast<OIS::MouseButtonID>(event.code));
        break;
    case Event::MOUSE_UP:
        controls.mouseHandler().mouseReleased(OIS::MouseEvent(nullptr, mouse), static_cast<OIS::MouseButtonID>(event.code));
        break;
    case Event::PAD_AXIS:
        pad.mAxes.resize(event.code + 1);
        pad.mAxes[event.code].abs = event.x;
        controls.padHandler().axisMoved(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    case Event::PAD_DOWN:
        controls.padHandler().buttonPressed(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    case Event::PAD_UP:
        controls.padHandler().buttonReleased(OIS::JoyStickEvent(nullptr, pad), event.code);
        break;
    }
}

// Where the replay left the ship: the same on every platform for the same
// file, which is how two builds are seen to fly alike.
void FlightTape::logEnd()
{
    const Ogre::Vector3 at = controls.snapshot().shipPosition;
    char line[128];
    std::snprintf(line, sizeof line, "Flight tape: the replay ended with the ship at (%.4f, %.4f, %.4f)",
                  at.x, at.y, at.z);
    logLine(line);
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
        controls.showNote(written + " is full: recording on in the next file");
    }
    begin();
}

bool FlightTape::write()
{
    const bool saved = writeFile();
    if (saved)
        windowSystem::offerSavedFile(written);
    statusLine.show(saved ? "Saved " + written : Ogre::String("Flight not saved"));
    noticeLeft = NOTICE_SECONDS;
    return saved;
}

void FlightTape::writeFromOutside()
{
    if (mode == Mode::RECORDING)
        writeFile();
}

bool FlightTape::writeFile()
{
    mode = Mode::IDLE;
    try
    {
        written = FlightFile::writeNext(flight);
        logLine("Flight tape: " + written + " holds " + std::to_string(flight.frames.size()) + " frames, " +
                minutesAndSeconds(flight.seconds(), true));
        return true;
    }
    catch (const std::exception& error)
    {
        // The run goes on; the file is lost, and the user is told why.
        const Ogre::String what = Ogre::String("The flight could not be written: ") + error.what();
        std::cerr << what << std::endl;
        logLine(what);
        return false;
    }
}
