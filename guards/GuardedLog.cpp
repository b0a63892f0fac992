/*
 * Writes the engine's log messages to a file and to the console, one whole line at a time. The
 * constructor makes a log manager whose default log writes nothing itself and registers this
 * object as its listener, then opens the file. messageLogged formats and writes each line under
 * the mutex. failed reports a write error once and stops file output, and the destructor detaches
 * from the log before it closes the file.
 */
#include "GuardedLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

GuardedLog::GuardedLog(const Ogre::String& path)
    : manager(new Ogre::LogManager()), path(path), file(nullptr)
{
    // The file and the console are this object's.
    const bool defaultLog = true, toConsole = false, noFile = true;
    log = manager->createLog(path, defaultLog, toConsole, noFile);
    log->addListener(this);
    // Cleared so that a failure which sets no errno is reported by failed as EIO.
    errno = 0;
    file = std::fopen(path.c_str(), "w");
    if (!file)
        failed(errno);
}

GuardedLog::~GuardedLog()
{
    // Detaching and destroying the manager first stops new lines from arriving, and the lock then
    // waits for any line still being written before the file is closed.
    log->removeListener(this);
    manager.reset();
    std::lock_guard<std::mutex> lock(writing);
    if (file && std::fclose(file) != 0)
        failed(errno);
}

void GuardedLog::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                               const Ogre::String&, bool& skipThisMessage)
{
    // A message that is already marked to be skipped is neither shown nor written.
    if (skipThisMessage)
        return;
    // The engine's format: the local time, then the message.
    char time[16] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
#ifdef _WIN32
    const bool known = localtime_s(&local, &now) == 0;
#else
    const bool known = localtime_r(&now, &local) != nullptr;
#endif
    // If the local time cannot be had, the stamp stays empty and the line is written without it.
    if (known)
        std::strftime(time, sizeof time, "%H:%M:%S: ", &local);
    const Ogre::String line = message + "\n";
    const Ogre::String stamped = time + line;

    std::lock_guard<std::mutex> lock(writing);
    // As the engine's log: warnings and worse to standard error, the rest to
    // standard output, unless the caller says the console has it already.
    if (!maskDebug)
    {
        std::FILE* console = level >= Ogre::LML_WARNING ? stderr : stdout;
        std::fwrite(line.data(), 1, line.size(), console);
        std::fflush(console);
    }
    if (!file)
        return;
    errno = 0;
    const bool written = std::fwrite(stamped.data(), 1, stamped.size(), file) == stamped.size() &&
                         std::fflush(file) == 0;
    if (!written)
        failed(errno);
}

void GuardedLog::failed(int reason)
{
    std::cerr << "Warning: " << path << " could not be written (" << std::strerror(reason ? reason : EIO)
              << "): the log ends there, the rest of it goes to the console only" << std::endl;
    // Once the file is closed and null, later messages return at the check on file, so the failure
    // is reported only once.
    if (file)
        std::fclose(file);
    file = nullptr;
}
