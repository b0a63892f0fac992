#ifndef HELD_LOG_H
#define HELD_LOG_H

#include <OgreLog.h>

#include <mutex>
#include <thread>
#include <vector>

// Holds back what other threads log while a terrain is prepared, when the
// log writes a file or the console itself. The engine's log has no lock:
// a message from another thread is kept here, and the log's file sees it
// only when release() writes it from the thread that held. The log's
// listeners before this one still hear it as it comes, on that other
// thread, and again when it is written. A log that leaves the writing to
// its listeners (the program's own, GuardedLog, writes each line whole
// under a lock) is held for no one: its lines are written once, as they
// come.
//
// Nor does the log lock its list of listeners, which a thread that logs
// walks while another may add to it or take from it: a thread that logged
// just then would walk freed memory. So this listens for as long as it
// lives, made and destroyed while no other thread logs (the plug-in's
// install and uninstall), and holding is switched on and off under its own
// lock.
class HeldLog : public Ogre::LogListener
{
public:
    explicit HeldLog(Ogre::Log& log);                    // listens from now on, holding nothing
    ~HeldLog() override;                                 // writes what is held, listens no more

    // Holds what threads other than the caller's log from now on, until
    // as many release() as hold() calls; the last writes it.
    void hold();
    // Only once the other threads have stopped logging, on the thread that held.
    void release();

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

private:
    struct Message
    {
        Ogre::String          text;
        Ogre::LogMessageLevel level;
        bool                  maskDebug;
    };

    void writeHeld();
    bool writesItself() const;   // a file or the console, through the engine's unlocked writer

    Ogre::Log&           log;      // the default log when made
    std::mutex           mutex;    // guards the rest: listeners are called on every thread that logs
    std::thread::id      owner;    // the thread whose messages go straight through while held
    size_t               holds;    // hold() calls not yet released
    std::vector<Message> held;     // from other threads, in the order they came
};

#endif
