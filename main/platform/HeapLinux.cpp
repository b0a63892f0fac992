#include "Platform.h"

#include <malloc.h>

// glibc gives each new thread an arena of its own, up to eight a core, and
// keeps an arena's freed pages resident for its next allocations.
void platform::useOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
}
