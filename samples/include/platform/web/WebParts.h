#ifndef WEB_PARTS_H
#define WEB_PARTS_H

namespace Ogre { class RenderWindow; }

// The browser's window system in parts, a file a job: the input devices
// (WebInput.cpp), the shader generator (WebShaders.cpp), the image codecs
// (WebImages.cpp), the render loop and the framework's window-system calls
// (WindowSystemWeb.cpp), and what the page's tests read (WebProbes.cpp).
namespace webPage
{
    // The page's canvas, as the browser's event functions name it.
    const char* const canvas = "#canvas";

    // Starts the shader generator, which makes the programs of what the
    // desktop draws with the fixed pipeline, for the window's frames; stops
    // it again while the engine's program managers are still there.
    void startShaderGenerator(Ogre::RenderWindow* window);
    void stopShaderGenerator(Ogre::RenderWindow* window);

    // Makes every image codec give its pixels in RGBA order.
    void decodeImagesToRgba();
}

#endif
