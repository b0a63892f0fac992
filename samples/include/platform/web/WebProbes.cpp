#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <emscripten.h>

#include <string>

// What the page's tests read of the overlays, from the page's script
// (Module.ccall): an element's caption ("" when there is no such element)
// and whether an overlay shows (0 or 1; -1 when there is none).
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanOverlayCaption(const char* elementName)
{
    static std::string caption;
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    caption = overlays.hasOverlayElement(elementName) ? overlays.getOverlayElement(elementName)->getCaption().asUTF8()
                                                      : "";
    return caption.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int vorlanOverlayVisible(const char* overlayName)
{
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(overlayName);
    return overlay ? overlay->isVisible() : -1;
}
