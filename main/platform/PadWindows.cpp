#include "PadLayout.h"
#include "Platform.h"

// The input library reads pads through DirectInput.
const PadLayout& platform::padLayout()
{
    return PadLayouts::directInput;
}
