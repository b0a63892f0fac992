#include "PadLayout.h"
#include "Platform.h"

// The input library reads pads through evdev.
const PadLayout& platform::padLayout()
{
    return PadLayouts::evdev;
}
