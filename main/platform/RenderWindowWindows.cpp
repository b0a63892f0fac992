#include "Platform.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreRenderWindow.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The engine's Win32 window hands its messages to the default window
// procedure: a close by the user would destroy the window without telling
// the window event listeners, and the program would run on without a
// window. The procedure of the framework's window event utilities tells
// them; it finds the engine's window in the window's user data. (Named at
// the window's creation instead, it made the choice of a pixel format fail
// under wine.)
void platform::connectWindowEvents(Ogre::RenderWindow* window)
{
    HWND handle = nullptr;
    window->getCustomAttribute("WINDOW", &handle);
    SetWindowLongPtr(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetWindowLongPtr(handle, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(&OgreBites::WindowEventUtilities::_WndProc));
}
