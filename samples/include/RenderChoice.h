#ifndef RENDER_CHOICE_H
#define RENDER_CHOICE_H

#include <OgreString.h>

namespace Ogre { class Root; class RenderSystem; }

// What every configuration dialog does when the user accepts: the chosen
// render system checks its options and, when it takes them, becomes the
// root's. Returns an empty text when the choice was applied, otherwise the
// problem to show beside the choices (the choice is then left unapplied).
Ogre::String applyRenderChoice(Ogre::Root& root, Ogre::RenderSystem* chosen);

#endif
