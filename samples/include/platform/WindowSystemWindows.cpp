#include "WindowSystem.h"

#include <Bites/OgreBitesConfigDialog.h>
#include <Bites/OgreWindowEventUtilities.h>
#include <Ogre.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Windows keeps the engine's own Win32 dialog, which takes the keyboard and
// shows all of itself there.
bool windowSystem::showConfigDialog()
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    if (!root.getRenderSystem() && !root.getAvailableRenderers().empty())
        root.setRenderSystem(root.getAvailableRenderers().front());
    return OgreBites::getNativeConfigDialog()->display();
}

// The engine's Win32 window hands its messages to the default window
// procedure: a close by the user would destroy the window without telling
// the window event listeners, and the program would run on without a
// window. The procedure of the framework's window event utilities tells
// them; it finds the engine's window in the window's user data. (Named at
// the window's creation instead, it made the choice of a pixel format fail
// under wine.)
void windowSystem::connectWindowEvents(Ogre::RenderWindow* window)
{
    HWND handle = nullptr;
    window->getCustomAttribute("WINDOW", &handle);
    SetWindowLongPtr(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetWindowLongPtr(handle, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(&OgreBites::WindowEventUtilities::_WndProc));
}

bool windowSystem::screenSize(unsigned& width, unsigned& height)
{
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (screenWidth <= 0 || screenHeight <= 0)
        return false;
    width = static_cast<unsigned>(screenWidth);
    height = static_cast<unsigned>(screenHeight);
    return true;
}

// Windows itself keeps a window that the user resizes within the screen
// (its largest tracking size); the framework takes back any other size.
void windowSystem::limitWindowSize(Ogre::RenderWindow*, unsigned, unsigned)
{
}
