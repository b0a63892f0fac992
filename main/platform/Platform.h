#ifndef PLATFORM_H
#define PLATFORM_H

#include <string>

namespace Ogre { class RenderWindow; }

// The little the program needs from the operating system besides the
// engine: its entry point (which calls runDemo), the render-system
// configuration dialog, the render window's events, a modal error report
// and how the process uses its memory.
namespace platform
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

    // Shows a modal error box with an error icon and waits until the user
    // closes it. Without a display the report goes to standard error only.
    void showErrorBox(const std::string& caption, const std::string& text);

    // Keeps the allocations of threads started from now on in the heap the
    // process already has (the demo's helper thread allocates for a moment
    // while it starts; a heap of its own would stay resident), and keeps
    // freed memory there for the next allocations rather than handing it
    // back to the system, which would have to supply fresh pages again.
    void useOneHeap();

    // Hands the pages of the renderer's shader compiler that its start-up
    // touched back to the system, and has the compiler's code brought in a
    // page at a time from then on. For once the render window exists, before
    // the first drawing; nothing where the renderer compiles no shaders.
    void releaseShaderCompilerPages();
}

// Runs the flight demo and reports what went wrong; the process exit code.
int runDemo();

#endif
