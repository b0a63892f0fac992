#ifndef FLIGHT_TAPE_H
#define FLIGHT_TAPE_H

#include "FlightFile.h"
#include "HudLine.h"
#include "PadLayout.h"
#include "TapedFlight.h"

#include <OIS.h>

#include <set>

namespace Ogre { class OverlayElement; }

// Flights as files. R starts recording: the flight's snapshot, then
// every input event the flight controls receive, each in the frame it
// arrived in, and every frame's time step; R again (or the end of the run,
// however it ends) writes "flight_N.flight"; a recording that fills the
// largest file the reader takes (InputLimits.h) goes on in the next one,
// with a note on the display and a line in the log. A flight file replays by
// feeding its events to the same handlers in place of the devices', with
// its time steps, so the ship flies exactly as it did; Escape, H, F, M, C and
// Print Screen still work meanwhile. A replay is watched at its own pace:
// Space pauses and resumes it, [ and ] halve and double its speed (1/4x to
// 4x), Backspace starts it again; the wall clock decides how many of the
// file's steps a frame takes (none while paused, several when fast), so
// every step flies as recorded at any speed. None of these keys is
// recorded. At its end the file's controls are let go and the user flies
// on. The heads-up display shows what the tape does.
class FlightTape : public OIS::JoyStickListener
{
public:
    FlightTape(TapedFlight& controls, const PadLayout& pad);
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

    // Once a frame, after the devices' events and before the flight's
    // steps: a recording begins with the snapshot it finds, a replay that
    // begins puts the flight where the file began.
    void frame(Ogre::Real measured);
    // The flight's next step in this frame, of `seconds`; false when the
    // frame has none left. The user's flight takes one step of the measured
    // time; a replay takes the file's, and hands each step's events to the
    // flight's handlers before it returns.
    bool nextStep(Ogre::Real& seconds);

    void replay(FlightRecording flight);                       // flies it from the next frame on
    void record();                                             // from the next frame on, as R does
    void stop();                                               // a recording is written, a replay let go
    // A recording in progress written by another thread while the flight's
    // is stuck: to its file and the log only, the display left alone.
    void writeFromOutside();

    void pause();                                              // Space: a replay stops, or goes on
    void faster();                                             // ]: a replay's speed doubled, up to 4x
    void slower();                                             // [: halved, down to 1/4x
    void restart();                                            // Backspace: a replay from its first frame

    bool                isRecording() const;
    bool                isReplaying() const;
    bool                isPaused() const;
    Ogre::Real          speed() const;                         // of a replay: 1/4 to 4
    std::size_t         framesFlown() const;                   // of a replay, since its start
    const Ogre::String& lastWritten() const;                   // the file written last, or empty
    const Ogre::String& status() const;                        // what the display shows, or empty

    Ogre::String        terrain;                               // identity of the terrain flown over, for headers

private:
    enum class Mode { IDLE, ARMED, RECORDING, REPLAYING };
    void begin();                                              // notes the snapshot a recording starts from
    void feed(const FlightRecording::Event& event);            // to the handler that would have had it
    void logEnd();                                             // the ship's position as a replay ends
    void note(FlightRecording::Event::Kind kind, int code, int x, int y, int buttons);
    bool fits(std::size_t textLength) const;                   // a file of this text and its end line is readable
    void goOnInNextFile();                                     // writes the full file, records on in the next
    bool write();                                              // false: not written, and said so
    bool writeFile();                                          // write() without the display's notice
    void showReplayStatus();
    bool watchKey(OIS::KeyCode key, bool pressed);              // a replay's Space, [, ], Backspace; acted on when pressed

    TapedFlight&            controls;     // whose handlers and state the tape records and replays
    PadLayout               padLayout;    // which of the pad's buttons watch a replay
    Mode                    mode;
    Ogre::Real              measured;     // this frame's time
    bool                    stepLeft;     // the user's flight has this frame's step still to take
    FlightRecording         flight;       // being recorded or replayed
    std::size_t             nextFrame;    // of a replay
    std::size_t             nextEvent;
    bool                    feeding;      // a replayed event is on its way through the handlers
    std::set<int>           heldBack;     // keys held down on the keyboard while a file flew
    Ogre::Real              elapsed;      // seconds recorded or replayed
    Ogre::Real              replayClock;  // seconds of the replay the wall clock has reached, at its speeds
    Ogre::Real              replaySpeed;  // recorded seconds a second of the wall clock
    bool                    paused;
    bool                    atStart;      // the replay's start is still to be restored
    std::size_t             length;       // bytes of the recording's text so far, without its end line
    std::size_t             framedLength; // the same up to its last frame line
    bool                    full;         // this frame's events would not fit: the next file takes over
    Ogre::Real              noticeLeft;   // seconds the "saved" notice still shows
    Ogre::String            written;
    HudLine                 statusLine;   // "Vorlan/Hud/Tape"
};

#endif
