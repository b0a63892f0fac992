/*
 * Checks the render system's "Video Mode" option, which it holds as text such as "800 x 600 @
 * 32-bpp". The text is parsed into a VideoMode and held to the window bounds of InputLimits.
 * offerUsableVideoMode runs before the configuration dialog and replaces an unusable saved mode
 * with the first usable mode offered. requireUsableVideoMode runs before the window is made: it
 * throws on a mode that is not a size or is out of bounds. In a window, it also shrinks a mode
 * larger than the largest mode offered. Neither does anything when there is no render system or no
 * such option.
 */
#include "GuardedVideoMode.h"

#include "GuardedFiles.h"
#include "InputLimits.h"

#include <Ogre.h>

#include <climits>
#include <sstream>

namespace
{
    // A width of zero means no mode was read; requireUsableVideoMode relies on this to know
    // whether any offered mode parsed.
    struct VideoMode
    {
        unsigned width = 0, height = 0;
    };

    // "800 x 600", as the render systems write it, perhaps followed by
    // " @ 32-bpp"; false for anything else.
    bool parseVideoMode(const Ogre::String& text, VideoMode& mode)
    {
        std::istringstream in(text);
        // The classic locale keeps the reading of the digits independent of the process's global
        // locale.
        in.imbue(std::locale::classic());
        long width = 0, height = 0;
        char by = 0;
        in >> width >> std::ws >> by >> height;
        // Longs let a negative or oversized edge be seen and refused, so the cast to unsigned
        // below never wraps.
        if (in.fail() || by != 'x' || width < 0 || height < 0 || width > INT_MAX || height > INT_MAX)
            return false;
        Ogre::String rest;
        // Whatever follows the height must start with '@': "800 x 600 @ 32-bpp" passes, "800 x 600
        // y" fails.
        std::getline(in >> std::ws, rest);
        if (!rest.empty() && rest[0] != '@')
            return false;
        mode = {static_cast<unsigned>(width), static_cast<unsigned>(height)};
        return true;
    }

    bool withinLimits(const VideoMode& mode)
    {
        using namespace InputLimits;
        // 320 x 240 passes; 319 x 240 and 16385 x 600 fail.
        return mode.width >= SMALLEST_WINDOW_WIDTH && mode.height >= SMALLEST_WINDOW_HEIGHT &&
               mode.width <= LARGEST_WINDOW_EDGE && mode.height <= LARGEST_WINDOW_EDGE;
    }

    bool usable(const Ogre::String& text)
    {
        VideoMode mode;
        return parseVideoMode(text, mode) && withinLimits(mode);
    }
}

void offerUsableVideoMode(Ogre::Root& root)
{
    Ogre::RenderSystem* renderSystem = root.getRenderSystem();
    if (!renderSystem)
        return;
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    const auto videoMode = options.find("Video Mode");
    // A usable or absent mode is left as it is. When no offered mode is usable either, the loop
    // changes nothing.
    if (videoMode == options.end() || usable(videoMode->second.currentValue))
        return;
    for (const Ogre::String& offered : videoMode->second.possibleValues)
        if (usable(offered))
        {
            Ogre::LogManager::getSingleton().logWarning("ogre.cfg: Video Mode '" +
                                                        GuardedFiles::quoted(videoMode->second.currentValue) +
                                                        "' cannot be used; the dialog offers " + offered);
            renderSystem->setConfigOption("Video Mode", offered);
            return;
        }
}

void requireUsableVideoMode(Ogre::Root& root)
{
    Ogre::RenderSystem* renderSystem = root.getRenderSystem();
    if (!renderSystem)
        return;                               // the engine says so itself
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    const auto videoMode = options.find("Video Mode");
    if (videoMode == options.end())
        return;
    const Ogre::String& chosen = videoMode->second.currentValue;
    const char* const SOURCE = "requireUsableVideoMode";
    const Ogre::String whatToDo = ": choose a video mode in the configuration dialog, such as 800 x 600 "
                                  "(or delete ogre.cfg to start from the defaults)";

    VideoMode mode;
    if (!parseVideoMode(chosen, mode))
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "The video mode '" + GuardedFiles::quoted(chosen) + "' is not a width and height" + whatToDo, SOURCE);
    using namespace InputLimits;
    if (!withinLimits(mode))
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "The video mode " + std::to_string(mode.width) + " x " + std::to_string(mode.height) +
                        " is not between " + std::to_string(SMALLEST_WINDOW_WIDTH) + " x " +
                        std::to_string(SMALLEST_WINDOW_HEIGHT) + " and " + std::to_string(LARGEST_WINDOW_EDGE) +
                        " x " + std::to_string(LARGEST_WINDOW_EDGE) + whatToDo,
                    SOURCE);

    // The render system offers the modes of the screen; the largest is the
    // screen itself.
    VideoMode screen;
    // The screen is the parseable offered mode with the most pixels: 1920 x 1080 (2073600) beats
    // 1600 x 1200 (1920000). The products are taken in 64 bits, since edges up to INT_MAX would
    // overflow 32.
    for (const Ogre::String& value : videoMode->second.possibleValues)
    {
        VideoMode candidate;
        if (!parseVideoMode(value, candidate))
            continue;
        if (Ogre::uint64(candidate.width) * candidate.height > Ogre::uint64(screen.width) * screen.height)
            screen = candidate;
    }
    if (screen.width == 0)
        return;                               // nothing to compare with

    // In full screen the render system itself holds to the modes it offers.
    const auto fullScreen = options.find("Full Screen");
    if (fullScreen != options.end() && fullScreen->second.currentValue == "Yes")
        return;

    // A window larger than the screen is drawn mostly where nobody sees it,
    // and a large enough one fails inside the window system: it shrinks to fit.
    if (mode.width > screen.width || mode.height > screen.height)
    {
        // Each edge is clipped on its own: 2560 x 1000 on a 1920 x 1080 screen becomes 1920 x
        // 1000.
        const Ogre::String fits = std::to_string(std::min(mode.width, screen.width)) + " x " +
                                  std::to_string(std::min(mode.height, screen.height));
        Ogre::LogManager::getSingleton().logWarning("Video Mode " + GuardedFiles::quoted(chosen) + " is larger than the screen (" +
                                                    std::to_string(screen.width) + " x " +
                                                    std::to_string(screen.height) + "): a window of " + fits +
                                                    " instead");
        renderSystem->setConfigOption("Video Mode", fits);
    }
}
