#ifndef GUARDED_LOG_H
#define GUARDED_LOG_H

#include <OgreLog.h>
#include <OgreLogManager.h>

#include <cstdio>
#include <memory>
#include <mutex>

// The engine's log, written line by line as the engine writes it, except
// that every line is written whole, and a write that fails is reported.
// The engine's log has no lock, and threads other than the main one log
// too (the terrain's preparation, the sound): each line, with its time, is
// written here in one piece under a lock, to the file and to standard
// output or error, in the order the threads logged. The engine's own log
// stream stops without a word on a full disk or beyond a file-size limit;
// here the first write that fails is told once on standard error (the log
// itself cannot take it), and the file is written no more.
class GuardedLog : private Ogre::LogListener
{
public:
    // Makes the engine's log manager and its default log, writing `path`:
    // an engine root made while this lives takes them as its own. The
    // caller has made sure that `path` is no link or special file. The
    // default log writes neither file nor console itself: a listener that
    // holds back other threads' lines for fear of the engine's writer need
    // not (see Log::isFileOutputSuppressed and isDebugOutputEnabled).
    explicit GuardedLog(const Ogre::String& path);
    ~GuardedLog() override;                    // after the root is gone

    GuardedLog(const GuardedLog&) = delete;
    GuardedLog& operator=(const GuardedLog&) = delete;

private:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;
    void failed(int reason);                   // reports once, then writes no more

    std::unique_ptr<Ogre::LogManager> manager; // the engine's log manager; owned
    Ogre::Log*                        log;     // its default log, which writes no file itself
    Ogre::String                      path;    // of the file written
    std::mutex                        writing; // one line at a time, from every thread that logs
    std::FILE*                        file;    // open while writes succeed; null after one failed
};

#endif
