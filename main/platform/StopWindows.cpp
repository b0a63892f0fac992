#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

namespace
{
    // Windows ends the process once the handler of the console's close
    // returns, or when the process has not ended this long after the close:
    // the handler waits out the program's own end (the flight written),
    // which ends the handler's thread with it.
    const DWORD CLOSE_WAIT_MS = 30000;

    // What was asked, or null: all the handler does besides waiting.
    std::atomic<const char*> request{nullptr};

    BOOL WINAPI onConsoleEvent(DWORD event)
    {
        switch (event)
        {
        case CTRL_C_EVENT:
            request = "Ctrl+C";
            return TRUE;
        case CTRL_BREAK_EVENT:
            request = "Ctrl+Break";
            return TRUE;
        case CTRL_CLOSE_EVENT:
            request = "the console window's close";
            Sleep(CLOSE_WAIT_MS);
            return TRUE;
        default:
            return FALSE;
        }
    }
}

void platform::catchStopRequests()
{
    request = nullptr;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

std::string platform::stopRequested()
{
    const char* asked = request;
    return asked ? asked : "";
}
