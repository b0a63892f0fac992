#include "GuardedLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

GuardedLog::GuardedLog(const Ogre::String& path)
    : manager(new Ogre::LogManager()), path(path), file(nullptr)
{
    // Messages go to the console as well, as the engine root's own log
    // sends them; the file is this object's.
    const bool defaultLog = true, toConsole = true, noFile = true;
    log = manager->createLog(path, defaultLog, toConsole, noFile);
    log->addListener(this);
    errno = 0;
    file = std::fopen(path.c_str(), "w");
    if (!file)
        failed(errno);
}

GuardedLog::~GuardedLog()
{
    log->removeListener(this);
    manager.reset();
    if (file && std::fclose(file) != 0)
        failed(errno);
}

void GuardedLog::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                               bool& skipThisMessage)
{
    if (!file || skipThisMessage)
        return;
    // The engine's own format: the local time, then the message.
    char time[16] = "";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(time, sizeof time, "%H:%M:%S: ", local);
    errno = 0;
    const bool written = std::fputs(time, file) >= 0 && std::fputs(message.c_str(), file) >= 0 &&
                         std::fputc('\n', file) != EOF && std::fflush(file) == 0;
    if (!written)
        failed(errno);
}

void GuardedLog::failed(int reason)
{
    std::cerr << "Warning: " << path << " could not be written (" << std::strerror(reason ? reason : EIO)
              << "): the log ends there, the rest of it goes to the console only" << std::endl;
    if (file)
        std::fclose(file);
    file = nullptr;
}
