#ifndef WINDOW_SYSTEM_H
#define WINDOW_SYSTEM_H

#include <exception>
#include <functional>
#include <string>

namespace Ogre { class RenderWindow; class Root; }

// The little the framework needs from the window system besides the
// engine: the render-system configuration dialog, the render window's
// events and the render loop. One file per platform implements it (the
// desktops' and the browser's).
namespace windowSystem
{
    // Shows the modal configuration dialog "Rendering Settings" over the
    // engine root's render systems and their options, the root's current
    // choice preselected (the first render system when it has none). True
    // when the user accepted: the choice is then applied to the root but not
    // saved. False when the user cancelled or closed the dialog.
    bool showConfigDialog();

    // Makes sure that the window's events, a close by the user above all,
    // reach the framework's window event utilities.
    void connectWindowEvents(Ogre::RenderWindow* window);
    // Undoes connectWindowEvents before the window and the engine root go
    // (in a browser the shader generator, which has to go before the root).
    void disconnectWindowEvents(Ogre::RenderWindow* window);

    // The size in pixels of the whole desktop, every monitor together: a
    // window larger than that shows no more of itself. False when the
    // window system cannot tell.
    bool screenSize(unsigned& width, unsigned& height);

    // Asks the window system (the window manager on X) never to make the
    // window larger than this: the renderer allocates its buffers for the
    // new size before the program hears of it.
    void limitWindowSize(Ogre::RenderWindow* window, unsigned width, unsigned height);

    // Renders frames until a frame listener ends the loop. On the desktop
    // the engine's own loop; in a browser a frame each time the page is
    // drawn, and this never returns (the page lives until it is closed).
    void runRenderLoop(Ogre::Root& root);

    // Hands a file the program saved (a screenshot, a flight) to the user: nothing on
    // the desktop, where it is in the current directory; in a browser, whose
    // files vanish with the page, a download.
    void offerSavedFile(const std::string& fileName);

    // Starts the plug-ins linked into the program where nothing is loaded
    // at run time (a browser): the engine's and those named by linkPlugin.
    // Nothing on the desktop, where plugins.cfg names them.
    void startLinkedPlugins();
    // Only in a browser: a plug-in linked into the program, by its start
    // (its dllStartPlugin).
    void linkPlugin(void (*start)());
    // Only in a browser, where the loop runs after start-up has returned:
    // what reports an error that ends it.
    void onRenderLoopFailure(std::function<void(std::exception_ptr)> report);

    // Can the program keep a thread of its own to watch its frames? Not in
    // a browser, whose page has no threads to spare.
    bool threadsToSpare();
    // Ends the process at once with `status`, whatever its other threads
    // are doing (one may be stuck in the renderer): nothing is cleaned up,
    // no handler of the process's exit runs.
    [[noreturn]] void endAtOnce(int status);
}

#endif
