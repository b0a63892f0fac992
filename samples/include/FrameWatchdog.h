#ifndef FRAME_WATCHDOG_H
#define FRAME_WATCHDOG_H

#include <OgreFrameListener.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Ogre { class Root; }

// Ends a program whose frame has not finished for a bound: the renderer
// stuck in a shader that needs minutes a pixel, say. Escape and the
// window's close are read between frames, so such a program would hang
// for good. A thread of its own looks every second at the frame being
// drawn; one older than the bound is told on standard error and in
// Ogre.log, with the last file read, and the process ends at once with
// status 1: the stuck thread cannot be asked to clean up.
//
// Only drawing is watched: the engine's frames (from frameStarted to
// frameEnded) and those drawn outside its loop inside a Drawing (the
// loading bar's). Whatever runs between them (loading, a dialog or an
// error box waiting for the user) may take as long as it takes. Where no
// thread can be spared (a browser), nothing is watched.
class FrameWatchdog : public Ogre::FrameListener
{
public:
    FrameWatchdog(Ogre::Root& root, std::chrono::seconds bound);  // watches the root's frames from now on
    ~FrameWatchdog() override;                                      // stops watching

    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    // What the watching thread does last, after its line and before the
    // process ends: saving what must not be lost (a flight being recorded).
    // It runs beside the stuck thread, so it takes its own locks and gives
    // up on what that thread may hold.
    void beforeEnding(std::function<void()> lastWords);

    // A frame drawn outside the engine's loop, watched while this lives by
    // the watchdog there is, if any.
    class Drawing
    {
    public:
        Drawing();
        ~Drawing();
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;
    };

    bool frameStarted(const Ogre::FrameEvent& event) override;   // a frame is drawn from now on
    bool frameEnded(const Ogre::FrameEvent& event) override;     // and is done

private:
    using Clock = std::chrono::steady_clock;

    void begin();                                  // a frame starts, or one inside it
    void end();
    void watch();                                  // the watching thread's loop
    [[noreturn]] void endHungProgram();

    static FrameWatchdog*      running;            // the one watching, for Drawing; null when none

    Ogre::Root*                root;               // whose frames are watched; null when nothing is
    const std::chrono::seconds bound;              // longest a frame may take
    std::mutex                 mutex;              // guards the rest
    std::condition_variable    wake;               // tells the thread to stop
    int                        drawing = 0;        // frames begun and not ended (one inside another)
    Clock::time_point          since;              // when the outermost of them began
    bool                       stopping = false;   // the thread is to end
    std::function<void()>      lastWords;          // run before the process ends; may be empty
    std::thread                watcher;            // runs watch()
};

#endif
