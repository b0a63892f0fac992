/*
 * The listener queues messages from other threads while holds is above zero, and the last release,
 * or the destructor, replays them into the log from the releasing thread.
 */
#include "HeldLog.h"

HeldLog::HeldLog(Ogre::Log& log) : log(log), holds(0)
{
    log.addListener(this);
}

HeldLog::~HeldLog()
{
    log.removeListener(this);
    writeHeld();
}

bool HeldLog::writesItself() const
{
    return !log.isFileOutputSuppressed() || log.isDebugOutputEnabled();
}

void HeldLog::hold()
{
    // A log that leaves the writing to its listeners is never held: holds stays 0 and every
    // message passes through.
    if (!writesItself())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Only the first hold records its thread; nested holds keep that owner.
    if (holds++ == 0)
        owner = std::this_thread::get_id();
}

void HeldLog::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A release with nothing held does nothing.
        if (holds == 0 || --holds > 0)
            return;
    }
    writeHeld();
}

void HeldLog::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                            const Ogre::String&, bool& skipThisMessage)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (holds == 0 || std::this_thread::get_id() == owner)
        return;
    held.push_back({message, level, maskDebug});
    skipThisMessage = true;
}

// Outside the lock: the log calls this listener again for each message.
void HeldLog::writeHeld()
{
    std::vector<Message> messages;
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.swap(held);
    }
    for (const Message& message : messages)
        log.logMessage(message.text, message.level, message.maskDebug);
}
