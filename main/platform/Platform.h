#ifndef PLATFORM_H
#define PLATFORM_H

#include <string>

// The little the program needs from the operating system besides the
// engine: its entry point (which calls runDemo) and a modal error report.
namespace platform
{
    // Shows a modal error box with an error icon and waits until the user
    // closes it. Without a display the report goes to standard error only.
    void showErrorBox(const std::string& caption, const std::string& text);
}

// Runs the flight demo and reports what went wrong; the process exit code.
int runDemo();

#endif
