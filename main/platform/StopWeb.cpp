#include "Platform.h"

// A page is closed by the browser, which asks nothing of it.
void platform::catchStopRequests()
{
}

std::string platform::stopRequested()
{
    return "";
}
