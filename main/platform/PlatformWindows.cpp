#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

// The program is built for the console subsystem, so a console accompanies
// the render window; MinGW's start-up code enters here because the program
// has no main.
INT WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, INT)
{
    return runDemo();
}

void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    MessageBoxA(NULL, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
