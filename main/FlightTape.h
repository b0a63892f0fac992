#ifndef FLIGHT_TAPE_H
#define FLIGHT_TAPE_H

#include "FlightFile.h"

#include <OIS.h>

#include <set>

class VorlanFrameListener;
namespace Ogre { class OverlayElement; }

// Flights as files. R starts recording: the state the flight is in, then
// every input event the flight controls receive, each in the frame it
// arrived in, and every frame's time step; R again (or the end of the run,
// however it ends) writes "flight_N.flight"; a recording that fills the
// largest file the reader takes (InputLimits.h) goes on in the next one,
// with a note on the display and a line in the log. A flight file replays by
// feeding its events to the same handlers in place of the devices', with
// its time steps, so the ship flies exactly as it did; Escape, H, F, M and
// Print Screen still work meanwhile. At its end the file's controls are let
// go and the user flies on. The heads-up display shows what the tape does.
class FlightTape : public OIS::JoyStickListener
{
public:
    explicit FlightTape(VorlanFrameListener& listener);
    ~FlightTape() override;                                    // writes a flight still being recorded

    // The listener's handlers hand each event here first. False: the event
    // is not the flight's (the devices' while a file flies, R) and goes no
    // further.
    bool keyPressed(const OIS::KeyEvent& event);               // R starts and stops recording
    bool keyReleased(const OIS::KeyEvent& event);
    bool mouseMoved(const OIS::MouseEvent& event);
    bool mouseButton(const OIS::MouseEvent& event, OIS::MouseButtonID id, bool pressed);

    // The pad's events pass through here on their way to its reading.
    bool buttonPressed(const OIS::JoyStickEvent& event, int button) override;
    bool buttonReleased(const OIS::JoyStickEvent& event, int button) override;
    bool axisMoved(const OIS::JoyStickEvent& event, int axis) override;

    // Once a frame, before the ship's step: a recording begins with the
    // state it finds, a replay hands over the frame's events. The time step
    // to fly: the file's while one flies, else `measured`.
    Ogre::Real frame(Ogre::Real measured);

    void replay(FlightRecording flight);                       // flies it from the next frame on
    void record();                                             // from the next frame on, as R does
    void stop();                                               // a recording is written, a replay let go

    bool                isRecording() const;
    bool                isReplaying() const;
    const Ogre::String& lastWritten() const;                   // the file written last, or empty
    const Ogre::String& status() const;                        // what the display shows, or empty

    Ogre::String        terrain;                               // identity of the terrain flown over, for headers

private:
    enum class Mode { IDLE, ARMED, RECORDING, REPLAYING };
    void begin();                                              // notes the state a recording starts from
    void restore();                                            // puts the flight in the replay's start state
    void feed(const FlightRecording::Event& event);            // to the handler that would have had it
    void letGo();                                              // the replay's controls released
    void note(FlightRecording::Event::Kind kind, int code, int x, int y, int buttons);
    bool fits(std::size_t textLength) const;                   // a file of this text and its end line is readable
    void goOnInNextFile();                                     // writes the full file, records on in the next
    bool write();                                              // false: not written, and said so
    void showStatus(const Ogre::String& text);

    VorlanFrameListener&    listener;     // whose handlers and state the tape records and replays
    Mode                    mode;
    FlightRecording         flight;       // being recorded or replayed
    std::size_t             nextFrame;    // of a replay
    std::size_t             nextEvent;
    bool                    feeding;      // a replayed event is on its way through the handlers
    std::set<int>           heldBack;     // keys held down on the keyboard while a file flew
    Ogre::Real              elapsed;      // seconds recorded or replayed
    std::size_t             length;       // bytes of the recording's text so far, without its end line
    std::size_t             framedLength; // the same up to its last frame line
    bool                    full;         // this frame's events would not fit: the next file takes over
    Ogre::Real              noticeLeft;   // seconds the "saved" notice still shows
    Ogre::String            written;
    Ogre::String            statusText;
    Ogre::OverlayElement*   statusCaption;  // "Vorlan/Hud/Tape", or null
};

#endif
