#include "Platform.h"

#include <csignal>

namespace
{
    // The signal received, or 0: all the handler does.
    volatile std::sig_atomic_t received = 0;

    void noteSignal(int signal)
    {
        received = signal;
    }
}

void platform::catchStopRequests()
{
    received = 0;
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // A second request is the system's again: it ends a program that did
    // not stop at the first.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    // Ctrl+C, kill and the closed terminal; one the program was started
    // to ignore (nohup, a shell's background job) it goes on ignoring.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

std::string platform::stopRequested()
{
    switch (received)
    {
    case SIGINT:  return "SIGINT (Ctrl+C)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP:  return "SIGHUP (the terminal closed)";
    default:      return "";
    }
}
