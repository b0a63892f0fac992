#ifndef LISTENER_HARNESS_H
#define LISTENER_HARNESS_H

#include "ExampleFrameListener.h"
#include "TestEngine.h"

#include <OIS.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// The X11 id of the engine window.
unsigned long nativeWindowId(Ogre::RenderWindow* window);

// Runs a shell command; its exit status.
int runCommand(const std::string& command);

// A keyboard whose held keys the test chooses; it records what is asked.
class KeyboardDouble : public OIS::Keyboard
{
public:
    explicit KeyboardDouble(bool buffered) : OIS::Keyboard("double", buffered, 0, nullptr) {}

    bool isKeyDown(OIS::KeyCode key) const override;
    void setBuffered(bool buffered) override { mBuffered = buffered; }
    void capture() override { ++captures; }
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}
    const std::string& getAsString(OIS::KeyCode) override { return name; }
    void copyKeyStates(char keys[256]) const override;

    std::set<OIS::KeyCode> held;              // keys down
    mutable std::vector<OIS::KeyCode> polled; // every key asked about, in order
    int captures = 0;                         // capture calls
    std::string name;                         // what getAsString answers
};

// A mouse whose motion and buttons the test sets.
class MouseDouble : public OIS::Mouse
{
public:
    explicit MouseDouble(bool buffered) : OIS::Mouse("double", buffered, 0, nullptr) {}

    void setBuffered(bool buffered) override { mBuffered = buffered; }
    void capture() override { ++captures; }
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}

    void move(int relX, int relY, bool rightButton);  // this frame's motion

    OIS::MouseState& state() { return mState; }
    int captures = 0;                         // capture calls
};

// A joystick that is only captured and asked whether it is buffered.
class JoystickDouble : public OIS::JoyStick
{
public:
    explicit JoystickDouble(bool buffered) : OIS::JoyStick("double", buffered, 0, nullptr) {}

    void setBuffered(bool buffered) override { mBuffered = buffered; }
    void capture() override { ++captures; }
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}

    int captures = 0;                         // capture calls
};

// The base listener with its state opened to the test. It is built like
// any listener (real input system on the real window); the test may then
// swap doubles in for the devices, and the real ones are put back before
// the base class releases them.
class ProbeListener : public ExampleFrameListener
{
public:
    ProbeListener(Ogre::RenderWindow* window, Ogre::Camera* camera);
    ~ProbeListener() override;

    void useDevices(OIS::Keyboard* keys, OIS::Mouse* pointer, OIS::JoyStick* stick);
    bool frame(Ogre::Real seconds);           // frameStarted with this frame time

    using ExampleFrameListener::updateStats;
    using ExampleFrameListener::camera;
    using ExampleFrameListener::translateVector;
    using ExampleFrameListener::window;
    using ExampleFrameListener::statsOn;
    using ExampleFrameListener::debugText;
    using ExampleFrameListener::numScreenShots;
    using ExampleFrameListener::moveScale;
    using ExampleFrameListener::rotScale;
    using ExampleFrameListener::timeUntilNextToggle;
    using ExampleFrameListener::rotX;
    using ExampleFrameListener::rotY;
    using ExampleFrameListener::filtering;
    using ExampleFrameListener::aniso;
    using ExampleFrameListener::sceneDetailIndex;
    using ExampleFrameListener::moveSpeed;
    using ExampleFrameListener::rotateSpeed;
    using ExampleFrameListener::debugOverlay;
    using ExampleFrameListener::inputManager;
    using ExampleFrameListener::mouse;
    using ExampleFrameListener::keyboard;
    using ExampleFrameListener::joystick;

private:
    OIS::Keyboard* realKeyboard;
    OIS::Mouse* realMouse;
    OIS::JoyStick* realJoystick;
};

#endif
