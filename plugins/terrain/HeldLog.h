#ifndef HELD_LOG_H
#define HELD_LOG_H

#include <OgreLog.h>

#include <mutex>
#include <thread>
#include <vector>

// Holds back what other threads log while a terrain is prepared. The
// engine's log has no lock (it is built without thread support), so a
// message from another thread is kept here, and the log file sees it only
// when release() writes it from the thread that made this. The log's
// listeners still hear it as it comes, on that other thread (the engine
// calls them all before it writes), and again when it is written.
class HeldLog : public Ogre::LogListener
{
public:
    HeldLog();                                           // holds from now on
    ~HeldLog() override;                                 // releases

    // Writes what was held. Only once the other threads have stopped logging.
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

    Ogre::Log*           log;      // the default log; null once released
    std::thread::id      owner;    // the thread whose messages go straight through
    std::mutex           mutex;    // guards held
    std::vector<Message> held;     // from other threads, in the order they came
};

#endif
