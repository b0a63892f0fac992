#include "Platform.h"

#include <OgreException.h>
#include <OgreStringConverter.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
        // An option (--ghost) is no file: it stays as it is.
        if (std::strncmp(__argv[i], "--", 2) == 0)
        {
            arguments.push_back(__argv[i]);
            continue;
        }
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

namespace
{
    // The setup program writes this file beside the program; a copy run
    // from the zip's folder has none.
    const wchar_t* const installedMarker = L"installed.txt";
    // Under the user's local application data: %LOCALAPPDATA%\Vorlan.
    const wchar_t* const userFolderName  = L"Vorlan";
    // The files of the installation a user's first start copies.
    const wchar_t* const defaultsFile    = L"ogre.cfg";

    std::string narrow(const std::wstring& text, UINT codePage)
    {
        if (text.empty())
            return std::string();
        int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string result(size_t(length), '\0');
        WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &result[0], length, nullptr, nullptr);
        return result;
    }

    [[noreturn]] void failOnFolder(const std::wstring& folder, const char* what)
    {
        const DWORD error = GetLastError();
        wchar_t* message = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
        std::string reason = message ? narrow(message, CP_UTF8) : "error " + Ogre::StringConverter::toString(unsigned(error));
        LocalFree(message);
        OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE,
                    std::string("Cannot ") + what + " the folder for your settings and log, " +
                        narrow(folder, CP_UTF8) + ": " + reason,
                    "platform::enterUserFolder");
    }

    // The program's folder, ending in a backslash.
    std::wstring programFolder()
    {
        std::vector<wchar_t> path(MAX_PATH);
        DWORD length;
        while ((length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()))) >= path.size())
            path.resize(path.size() * 2);
        std::wstring folder(path.data(), length);
        return folder.substr(0, folder.find_last_of(L'\\') + 1);
    }
}

// The engine reads its configuration files and loads its plug-ins through
// the narrow-character calls, which take the system's code page: the
// installed files' folder is handed over in its short form, which that
// page can always spell. The user's folder is never named to the engine:
// it becomes the current directory.
std::string platform::enterUserFolder()
{
    const std::wstring installed = programFolder();
    if (GetFileAttributesW((installed + installedMarker).c_str()) == INVALID_FILE_ATTRIBUTES)
        return "";

    wchar_t localData[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, localData)))
        failOnFolder(L"%LOCALAPPDATA%", "find");
    const std::wstring user = std::wstring(localData) + L"\\" + userFolderName;
    if (!CreateDirectoryW(user.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        failOnFolder(user, "make");
    // The user's choices are kept: the defaults are copied only once.
    CopyFileW((installed + defaultsFile).c_str(), (user + L"\\" + defaultsFile).c_str(), TRUE);
    if (!SetCurrentDirectoryW(user.c_str()))
        failOnFolder(user, "enter");

    std::vector<wchar_t> shortForm(installed.size() + 1);
    DWORD length = GetShortPathNameW(installed.c_str(), shortForm.data(), DWORD(shortForm.size()));
    if (length == 0 || length >= shortForm.size())
        return narrow(installed, CP_ACP);
    return narrow(std::wstring(shortForm.data(), length), CP_ACP);
}

void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    MessageBoxA(NULL, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
