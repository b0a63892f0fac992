/*
 * Opens the engine's render window from saved settings, with per-run option overrides applied
 * between restoring and initialising.
 */
#include "SavedSettings.h"

#include "GuardedVideoMode.h"
#include "platform/WindowSystem.h"

#include <Ogre.h>

#include <filesystem>

Ogre::RenderWindow* openSavedWindow(Ogre::Root& root, const WindowRequest& request)
{
    // Restoring first is needed: it selects the render system that the overrides below are set on.
    if (!root.restoreConfig())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    (std::filesystem::current_path() / "ogre.cfg").string() +
                        " holds no valid render settings: build the project to write the default one",
                    "openSavedWindow");
    Ogre::RenderSystem* renderer = root.getRenderSystem();
    for (const auto& option : request.options)
        renderer->setConfigOption(option.first, option.second);

    Ogre::RenderWindow* window = nullptr;
    // A zero width lets the root make its window from the saved video mode; otherwise a windowed
    // one of the asked size is made.
    if (request.width == 0)
    {
        requireUsableVideoMode(root);
        window = root.initialise(true, request.title);
    }
    else
    {
        root.initialise(false);
        window = root.createRenderWindow(request.title, request.width, request.height, false);
    }
    // As the demo's window: in a browser that is where the window takes the
    // canvas's size and the shader generator starts.
    windowSystem::connectWindowEvents(window);
    return window;
}
