#ifndef WINDOW_SYSTEM_H
#define WINDOW_SYSTEM_H

namespace Ogre { class RenderWindow; }

// The little the framework needs from the desktop's window system besides
// the engine: the render-system configuration dialog and the render
// window's events. One file per platform implements it.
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

    // The size in pixels of the whole desktop, every monitor together: a
    // window larger than that shows no more of itself. False when the
    // window system cannot tell.
    bool screenSize(unsigned& width, unsigned& height);

    // Asks the window system (the window manager on X) never to make the
    // window larger than this: the renderer allocates its buffers for the
    // new size before the program hears of it.
    void limitWindowSize(Ogre::RenderWindow* window, unsigned width, unsigned height);
}

#endif
