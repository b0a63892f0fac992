// Under the leak checker, the GL libraries must stay loaded for the whole
// run: the engine unloads its GL render system with the root, the system's
// GL libraries go with it, and their allocations then show up as leaks from
// an unknown module that no suppression can name. Every program of a
// sanitized build links this file (the top-level CMakeLists.txt); the
// shipped program has none of it.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

namespace
{
    struct KeepGlLoaded
    {
        KeepGlLoaded()
        {
            for (const char* library : {"libGL.so.1", "libGLX_mesa.so.0",
                                        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
                dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
    } keepGlLoaded;
}
#endif
