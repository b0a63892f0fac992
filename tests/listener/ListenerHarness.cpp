/*
 * Implements the harness helpers: the native window id, shell commands, and the state of the
 * keyboard and mouse doubles. ProbeListener builds the base listener, which opens real devices,
 * and keeps their pointers. useDevices can then swap doubles in, and the destructor puts the real
 * pointers back so the base class releases the devices it opened. frame drives frameStarted with a
 * chosen frame time.
 */
#include "ListenerHarness.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <sys/wait.h>

unsigned long nativeWindowId(Ogre::RenderWindow* window)
{
    std::uintptr_t id = 0;
    window->getCustomAttribute("WINDOW", &id);
    return id;
}

int runCommand(const std::string& command)
{
    int status = std::system(command.c_str());
    // A shell ended by a signal gives -1 rather than a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool KeyboardDouble::isKeyDown(OIS::KeyCode key) const
{
    // Every query is recorded, repeats included, in the order asked.
    polled.push_back(key);
    return held.count(key) != 0;
}

void KeyboardDouble::copyKeyStates(char keys[256]) const
{
    for (int key = 0; key < 256; ++key)
        keys[key] = held.count(static_cast<OIS::KeyCode>(key)) ? 1 : 0;
}

void MouseDouble::move(int relX, int relY, bool rightButton)
{
    mState.X.rel = relX;
    mState.Y.rel = relY;
    // Only the right button can be held; any other button bit is cleared.
    mState.buttons = rightButton ? (1 << OIS::MB_Right) : 0;
}

ProbeListener::ProbeListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : ExampleFrameListener(window, camera, false, false, false)
{
    realKeyboard = keyboard;
    realMouse = mouse;
    realJoystick = joystick;
}

ProbeListener::~ProbeListener()
{
    keyboard = realKeyboard;
    mouse = realMouse;
    joystick = realJoystick;
}

void ProbeListener::useDevices(OIS::Keyboard* keys, OIS::Mouse* pointer, OIS::JoyStick* stick)
{
    keyboard = keys;
    mouse = pointer;
    joystick = stick;
}

bool ProbeListener::frame(Ogre::Real seconds)
{
    Ogre::FrameEvent event;
    event.timeSinceLastEvent = seconds;
    event.timeSinceLastFrame = seconds;
    return frameStarted(event);
}
