#ifndef FRAMEWORK_KEYS_H
#define FRAMEWORK_KEYS_H

#include <OIS.h>
#include <OgrePrerequisites.h>

class VorlanFrameListener;

// The framework's keys in flight: F shows and hides the frame statistics,
// Print Screen saves a screenshot. Each waits out the framework's cooldown
// (a second after F, half a second after a screenshot), which counts down
// with the flight's frames.
struct FrameworkKeys
{
    static bool keyPressed(VorlanFrameListener& listener, OIS::KeyCode key);  // F and Print Screen; false for others
    static void countDown(VorlanFrameListener& listener, Ogre::Real seconds); // the cooldown, once a frame
};

#endif
