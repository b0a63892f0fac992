#include "Platform.h"

// Every thread already allocates from the process heap.
void platform::useOneHeap()
{
}

// The renderer is the graphics card's driver, whose code is its own affair.
void platform::releaseShaderCompilerPages()
{
}
