#include "HeldLog.h"

#include <OgreLogManager.h>

HeldLog::HeldLog() : log(Ogre::LogManager::getSingleton().getDefaultLog()), owner(std::this_thread::get_id())
{
    log->addListener(this);
}

HeldLog::~HeldLog()
{
    release();
}

void HeldLog::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                            const Ogre::String&, bool& skipThisMessage)
{
    if (std::this_thread::get_id() == owner)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back({message, level, maskDebug});
    skipThisMessage = true;
}

void HeldLog::release()
{
    if (!log)
        return;
    log->removeListener(this);
    for (const Message& message : held)
        log->logMessage(message.text, message.level, message.maskDebug);
    held.clear();
    log = nullptr;
}
