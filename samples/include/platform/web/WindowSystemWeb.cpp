#include "platform/WindowSystem.h"
#include "WebParts.h"

#include <Bites/OgreStaticPluginLoader.h>
#include <Ogre.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

// In a browser: no dialog (the page uses the defaults and the canvas's
// size), the engine's plug-ins linked in, the shader generator standing in
// for the fixed pipeline, and the render loop on the browser's animation
// frames.
namespace
{
    std::vector<void (*)()>&  linkedPlugins()      { static std::vector<void (*)()> starters; return starters; }
    std::function<void(std::exception_ptr)>& loopFailure()
    {
        static std::function<void(std::exception_ptr)> handler;
        return handler;
    }

    void renderFrame(void* rootPointer)
    {
        Ogre::Root* root = static_cast<Ogre::Root*>(rootPointer);
        try
        {
            if (!root->renderOneFrame())
                emscripten_cancel_main_loop();
        }
        catch (...)
        {
            emscripten_cancel_main_loop();
            if (loopFailure())
                loopFailure()(std::current_exception());
        }
    }
}

void windowSystem::linkPlugin(void (*start)())
{
    linkedPlugins().push_back(start);
}

void windowSystem::onRenderLoopFailure(std::function<void(std::exception_ptr)> report)
{
    loopFailure() = std::move(report);
}

void windowSystem::startLinkedPlugins()
{
    static OgreBites::StaticPluginLoader enginePlugins;
    enginePlugins.load();
    for (void (*start)() : linkedPlugins())
        start();
    webPage::decodeImagesToRgba();
}

// No dialog: the page takes the render system's defaults.
bool windowSystem::showConfigDialog()
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    if (!root.getRenderSystem())
        root.setRenderSystem(root.getAvailableRenderers().front());
    return true;
}

// The window takes the canvas's size on the page; the shader generator
// makes the programs of what the desktop draws with the fixed pipeline.
void windowSystem::connectWindowEvents(Ogre::RenderWindow* window)
{
    double width = 0, height = 0;
    if (emscripten_get_element_css_size(webPage::canvas, &width, &height) == EMSCRIPTEN_RESULT_SUCCESS && width >= 1 &&
        height >= 1)
    {
        window->resize(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
        window->windowMovedOrResized();
    }

    webPage::startShaderGenerator(window);
}

// The shader generator goes while the engine's program managers are still
// there.
void windowSystem::disconnectWindowEvents(Ogre::RenderWindow* window)
{
    webPage::stopShaderGenerator(window);
}

// A page cannot tell the screen's size, and the canvas keeps the window
// within the page.
bool windowSystem::screenSize(unsigned&, unsigned&)
{
    return false;
}

void windowSystem::limitWindowSize(Ogre::RenderWindow*, unsigned, unsigned)
{
}

// The browser calls for a frame whenever it draws the page; this returns
// to the browser at once and never comes back here.
void windowSystem::runRenderLoop(Ogre::Root& root)
{
    root.getRenderSystem()->_initRenderTargets();
    root.clearEventTimes();
    emscripten_set_main_loop_arg(&renderFrame, &root, 0, EM_TRUE);
}

void windowSystem::offerSavedFile(const std::string& fileName)
{
    EM_ASM({
        var name = UTF8ToString($0);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([FS.readFile(name)], {type: 'application/octet-stream'}));
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
    }, fileName.c_str());
}

bool windowSystem::threadsToSpare()
{
    return false;
}

void windowSystem::endAtOnce(int status)
{
    std::_Exit(status);
}
