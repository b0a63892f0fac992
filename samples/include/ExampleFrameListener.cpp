#include "ExampleFrameListener.h"

// Placeholder bodies; the full listener replaces this file.
ExampleFrameListener::ExampleFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera,
                                           bool, bool, bool)
    : camera(camera), translateVector(Ogre::Vector3::ZERO), window(window), statsOn(true),
      numScreenShots(0), moveScale(0), rotScale(0), timeUntilNextToggle(0), rotX(0), rotY(0),
      filtering(Ogre::TFO_BILINEAR), aniso(1), sceneDetailIndex(0), moveSpeed(100),
      rotateSpeed(36), debugOverlay(nullptr), inputManager(nullptr), mouse(nullptr),
      keyboard(nullptr), joystick(nullptr)
{
}
ExampleFrameListener::~ExampleFrameListener() {}
bool ExampleFrameListener::frameStarted(const Ogre::FrameEvent&) { return !window->isClosed(); }
bool ExampleFrameListener::frameEnded(const Ogre::FrameEvent&) { return true; }
void ExampleFrameListener::windowResized(Ogre::RenderWindow*) {}
void ExampleFrameListener::windowClosed(Ogre::RenderWindow*) {}
bool ExampleFrameListener::processUnbufferedKeyInput(const Ogre::FrameEvent&) { return true; }
void ExampleFrameListener::setDebugOverlayVisible(bool) {}
void ExampleFrameListener::updateStats() {}
