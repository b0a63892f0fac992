#include "PadLayout.h"
#include "Platform.h"

// The page reads pads through the browser's Gamepad API in its standard
// mapping.
const PadLayout& platform::padLayout()
{
    return PadLayouts::standardGamepad;
}
