// Under the leak checker, Mesa's GL driver must stay loaded for the whole
// run: once the engine's context is gone the driver is unloaded, and its
// start-up allocations then show up as leaks from an unknown module that
// no suppression can name.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace
{
    const void* const glDriver =
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#endif
