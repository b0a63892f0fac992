#include "Platform.h"

#include <Bites/OgreBitesConfigDialog.h>
#include <Ogre.h>

// Windows keeps the engine's own Win32 dialog, which takes the keyboard and
// shows all of itself there.
bool platform::showConfigDialog()
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    if (!root.getRenderSystem() && !root.getAvailableRenderers().empty())
        root.setRenderSystem(root.getAvailableRenderers().front());
    return OgreBites::getNativeConfigDialog()->display();
}
