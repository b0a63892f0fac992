#ifndef HUD_LINE_H
#define HUD_LINE_H

#include <OgrePrerequisites.h>

namespace Ogre { class OverlayElement; }

// A line of the heads-up display that shows a text and hides while the
// text is empty. Without its overlay element (a scene with no display) it
// only keeps the text.
class HudLine
{
public:
    explicit HudLine(const Ogre::String& elementName);

    void                show(const Ogre::String& text);
    const Ogre::String& text() const { return shown; }   // empty while hidden

private:
    Ogre::String           shown;
    Ogre::OverlayElement*  caption;    // the overlay's element, or null
};

#endif
