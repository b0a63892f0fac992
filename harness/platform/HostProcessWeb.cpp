#include "HostProcess.h"

#include "platform/WindowSystem.h"

#include <emscripten.h>
#include <unistd.h>

#include <memory>
#include <utility>

// Our terrain scene manager is linked into every program of the page:
// the framework starts it with the engine's plug-ins.
extern "C" void startTerrainPlugin();

namespace
{
    const double BYTES_PER_MEGABYTE = 1024.0 * 1024.0;
    const double WASM_PAGE_BYTES = 65536;

    struct LinkTerrainPlugin
    {
        LinkTerrainPlugin() { windowSystem::linkPlugin(&startTerrainPlugin); }
    } linkTerrainPlugin;

    struct Frames
    {
        std::function<bool()> frame;
        std::function<void()> done;
    };

    void nextFrame(void* pointer)
    {
        Frames* frames = static_cast<Frames*>(pointer);
        if (frames->frame())
            return;
        emscripten_cancel_main_loop();
        std::unique_ptr<Frames> finished(frames);
        finished->done();
    }
}

unsigned long processId()
{
    return static_cast<unsigned long>(getpid());
}

// The page's clock starts when the page is opened.
double secondsSinceProcessStart()
{
    return emscripten_get_now() / 1000;
}

double processorSeconds()
{
    return emscripten_get_now() / 1000;
}

ResidentMemory residentMemory()
{
    const double megabytes = __builtin_wasm_memory_size(0) * WASM_PAGE_BYTES / BYTES_PER_MEGABYTE;
    return {megabytes, megabytes};
}

// On the browser's animation frames, as the demo's own loop runs.
void runFrames(std::function<bool()> frame, std::function<void()> done)
{
    emscripten_set_main_loop_arg(&nextFrame, new Frames{std::move(frame), std::move(done)}, 0, EM_TRUE);
}

void linkRunDirectoryEntry(const std::filesystem::path& entry, const std::filesystem::path& link)
{
    std::filesystem::create_symlink(entry, link);
}
