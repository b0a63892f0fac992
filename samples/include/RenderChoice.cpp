#include "RenderChoice.h"

#include <OgreException.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>

Ogre::String applyRenderChoice(Ogre::Root& root, Ogre::RenderSystem* chosen)
{
    Ogre::String rejection = chosen->validateConfigOptions();
    if (!rejection.empty())
        return rejection;
    try
    {
        root.setRenderSystem(chosen);
    }
    catch (const Ogre::Exception& e)
    {
        return e.getDescription();
    }
    return "";
}
