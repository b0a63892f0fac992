#include "Platform.h"

// The framework's window event utilities read the engine's X11 windows'
// events themselves.
void platform::connectWindowEvents(Ogre::RenderWindow*)
{
}
