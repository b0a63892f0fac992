#include "Platform.h"

// A page's program has one thread and one heap, its WebAssembly memory.
void platform::useOneHeap()
{
}

// The browser compiles the shaders, in a process of its own.
void platform::releaseShaderCompilerPages()
{
}
