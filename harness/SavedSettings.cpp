#include "SavedSettings.h"

#include "GuardedVideoMode.h"

#include <Ogre.h>

#include <filesystem>

Ogre::RenderWindow* openSavedWindow(Ogre::Root& root, const WindowRequest& request)
{
    if (!root.restoreConfig())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    (std::filesystem::current_path() / "ogre.cfg").string() +
                        " holds no valid render settings: build the project to write the default one",
                    "openSavedWindow");
    Ogre::RenderSystem* renderer = root.getRenderSystem();
    for (const auto& option : request.options)
        renderer->setConfigOption(option.first, option.second);

    if (request.width == 0)
    {
        requireUsableVideoMode(root);
        return root.initialise(true, request.title);
    }
    root.initialise(false);
    return root.createRenderWindow(request.title, request.width, request.height, false);
}
