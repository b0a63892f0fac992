#include "Platform.h"

#include <malloc.h>

namespace
{
// Blocks up to this size come from the heap instead of mappings of their own.
const int LARGEST_HEAP_BLOCK = 64 << 20;
// Free memory at the heap's top is handed back only beyond this.
const int LARGEST_KEPT_FREE  = 256 << 20;
}

// glibc gives each new thread an arena of its own, up to eight a core, and
// keeps an arena's freed pages resident for its next allocations: one
// arena keeps that to one heap. It also maps every block of 128 KB or more
// afresh and unmaps it when freed, and hands the heap's free top back: on
// a virtual machine each first touch of a page costs about 10 us, and the
// start-up's images, buffers and shader compilations touched thousands.
// Kept in the heap, freed blocks serve the next allocations already
// touched.
void platform::useOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    mallopt(M_TRIM_THRESHOLD, LARGEST_KEPT_FREE);
}
