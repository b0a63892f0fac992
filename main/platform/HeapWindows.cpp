#include "Platform.h"

// Every thread already allocates from the process heap.
void platform::useOneHeap()
{
}
