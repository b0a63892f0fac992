#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

// The program is built for the console subsystem, so a console accompanies
// the render window; MinGW's start-up code enters here because the program
// has no main. A flight file dropped on the program arrives as its
// argument, while the current directory is wherever Explorer left it: the
// file is named in full, and the program runs in its own folder, where its
// configuration and media are.
INT WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, INT)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
    {
        char full[MAX_PATH];
        const DWORD length = GetFullPathNameA(__argv[i], MAX_PATH, full, nullptr);
        arguments.push_back(length > 0 && length < MAX_PATH ? std::string(full) : std::string(__argv[i]));
    }
    if (!arguments.empty())
    {
        char program[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
        {
            std::string folder(program, length);
            folder.erase(folder.find_last_of("\\/") + 1);
            SetCurrentDirectoryA(folder.c_str());
        }
    }
    return runDemo(arguments);
}

void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    MessageBoxA(NULL, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
