#include "Platform.h"

#include "platform/WindowSystem.h"

#include <emscripten.h>

#include <cstdio>

// Our terrain scene manager is linked into the page's program: its start.
extern "C" void startTerrainPlugin();

// The page's script calls main once the media are in the page's files,
// with the flight file named in the page's address, if any. Start-up runs
// to its end here; the flight then goes on in the browser's animation
// frames, and an error that ends it is reported like one at start-up.
int main(int argc, char** argv)
{
    windowSystem::linkPlugin(&startTerrainPlugin);
    windowSystem::onRenderLoopFailure([](std::exception_ptr error) { reportFailure(error); });
    return runDemo(std::vector<std::string>(argv + 1, argv + argc));
}

// The page's script hands over a flight file dropped on the canvas. One
// that cannot be flown ends the flight with the error, as it would have
// at start-up.
extern "C" EMSCRIPTEN_KEEPALIVE void vorlanReplayFlight(const char* fileName)
{
    if (!replayFlight(fileName))
        emscripten_cancel_main_loop();
}

// The page's own files are the run directory: everything is read and
// written there.
std::string platform::enterUserFolder()
{
    return "";
}

// A page has no modal box: the message goes over the canvas, caption and
// text as the desktop's box shows them (the page's showError), and to the
// browser's console.
void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    EM_ASM({ Module.showError(UTF8ToString($0), UTF8ToString($1)); }, caption.c_str(), text.c_str());
}
