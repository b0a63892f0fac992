#include "FrameworkKeys.h"

#include "VorlanFrameListener.h"

bool FrameworkKeys::keyPressed(VorlanFrameListener& listener, OIS::KeyCode key)
{
    switch (key)
    {
    case OIS::KC_F:
        if (listener.timeUntilNextToggle <= 0)
            listener.toggleStatistics();
        return true;
    case OIS::KC_SYSRQ:
        // A screenshot that could not be saved is said on the display too:
        // the statistics overlay that shows the framework's note is
        // usually hidden in flight.
        if (listener.timeUntilNextToggle <= 0 && !listener.saveScreenshot())
            listener.cockpit.hud.showNote(listener.screenshotNote);
        return true;
    default:
        return false;
    }
}

void FrameworkKeys::countDown(VorlanFrameListener& listener, Ogre::Real seconds)
{
    // The cooldown stops counting once it has run out.
    if (listener.timeUntilNextToggle >= 0)
        listener.timeUntilNextToggle -= seconds;
}
