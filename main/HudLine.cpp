/*
 * Keeps a heads-up line's text and mirrors it onto its overlay element when one exists, hiding the
 * element while the text is empty.
 */
#include "HudLine.h"

#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

HudLine::HudLine(const Ogre::String& elementName) : caption(nullptr)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays && overlays->hasOverlayElement(elementName))
    {
        caption = overlays->getOverlayElement(elementName);
        caption->hide();
    }
}

void HudLine::show(const Ogre::String& text)
{
    // An unchanged text returns here, so a call every frame costs no overlay work.
    if (text == shown)
        return;
    shown = text;
    if (!caption)
        return;
    caption->setCaption(text);
    if (text.empty())
        caption->hide();
    else
        caption->show();
}
