/*
 * Test doubles for the OIS keyboard, mouse and joystick that let a test script input one frame at
 * a time. The test queues events with press, release, move or moveAxis, and each capture call
 * replays the queue in order to the device's listener, then empties it. Held-state queries report
 * nothing down, and the remaining device methods do nothing. The joystick keeps its axis and
 * button state in mState, so each event carries the state after its change, and after unplug every
 * capture throws. A listener must be set before capture, since mListener is called without a
 * check.
 */
#ifndef INPUT_DOUBLES_H
#define INPUT_DOUBLES_H

#include <OIS.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Buffered devices whose capture delivers the events queued by the test,
// the way a real device delivers what the user did since the last frame.

class QueuedKeyboard : public OIS::Keyboard
{
public:
    // Built as a buffered device with id 0 and no input manager as its creator.
    QueuedKeyboard() : OIS::Keyboard("test", true, 0, nullptr) {}

    void press(OIS::KeyCode key)   { queued.push_back({true, key}); }
    void release(OIS::KeyCode key) { queued.push_back({false, key}); }

    // Events go out in queue order, so a press followed by a release of the same key in one frame
    // reaches the listener as both events; the text argument is always 0.
    void capture() override
    {
        for (const auto& event : queued)
        {
            OIS::KeyEvent arg(this, event.second, 0);
            if (event.first)
                mListener->keyPressed(arg);
            else
                mListener->keyReleased(arg);
        }
        // Clearing after delivery means each queued event is delivered exactly once, and a capture
        // with nothing queued calls no listener.
        queued.clear();
    }

    // Always false whatever was pressed, so code under test can only learn of keys through the
    // buffered events.
    bool isKeyDown(OIS::KeyCode) const override { return false; }
    const std::string& getAsString(OIS::KeyCode) override { return keyName; }
    void copyKeyStates(char keys[256]) const override { std::fill(keys, keys + 256, 0); }
    void setBuffered(bool) override {}
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}

private:
    std::vector<std::pair<bool, OIS::KeyCode>> queued;   // pressed?, key
    // Never assigned, so getAsString returns a reference to the same empty string for every key.
    std::string keyName;
};

class QueuedMouse : public OIS::Mouse
{
public:
    QueuedMouse() : OIS::Mouse("test", true, 0, nullptr) {}

    // Only relative X and Y are set; absolute values and the wheel keep their defaults, and
    // rightHeld sets just the right button bit.
    void move(int x, int y, bool rightHeld = false)
    {
        OIS::MouseState state;
        state.X.rel = x;
        state.Y.rel = y;
        state.buttons = rightHeld ? (1 << OIS::MB_Right) : 0;
        queued.push_back(state);
    }

    // Each queued state becomes one mouseMoved call; no button press or release events are sent,
    // even when the right button bit is set.
    void capture() override
    {
        for (const OIS::MouseState& state : queued)
            mListener->mouseMoved(OIS::MouseEvent(this, state));
        queued.clear();
    }

    void setBuffered(bool) override {}
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}

private:
    std::vector<OIS::MouseState> queued;
};

// A pad whose capture delivers the stick and button changes queued by the
// test, or fails as an unplugged device may.
class QueuedJoyStick : public OIS::JoyStick
{
public:
    static const int AXES = 6, BUTTONS = 11;

    QueuedJoyStick() : OIS::JoyStick("test pad", true, 0, nullptr)
    {
        // Sized so that axis and button indices are valid; moveAxis, press and release must use
        // indices below AXES and BUTTONS.
        mState.mAxes.resize(AXES);
        mState.mButtons.resize(BUTTONS);
    }

    void moveAxis(int axis, int value) { queued.push_back({Change::Axis, axis, value}); }
    void press(int button)             { queued.push_back({Change::Press, button, 0}); }
    void release(int button)           { queued.push_back({Change::Release, button, 0}); }
    void unplug()                      { unplugged = true; }

    void capture() override
    {
        // Throws before delivering anything, so the queued changes stay queued and every later
        // capture throws too.
        if (unplugged)
            throw OIS::Exception(OIS::E_General, "the pad is gone", __LINE__, __FILE__);
        for (const Change& change : queued)
        {
            switch (change.kind)
            {
            case Change::Axis:
                // The state is updated before the event is built, so the listener sees the new
                // value in the event.
                mState.mAxes[change.index].abs = change.value;
                mListener->axisMoved(OIS::JoyStickEvent(this, mState), change.index);
                break;
            case Change::Press:
                mState.mButtons[change.index] = true;
                mListener->buttonPressed(OIS::JoyStickEvent(this, mState), change.index);
                break;
            case Change::Release:
                mState.mButtons[change.index] = false;
                mListener->buttonReleased(OIS::JoyStickEvent(this, mState), change.index);
                break;
            }
        }
        queued.clear();
    }

    void setBuffered(bool) override {}
    OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }
    void _initialize() override {}

private:
    // One queued pad change; value is only used for Axis changes and is 0 for button changes.
    struct Change
    {
        enum Kind { Axis, Press, Release } kind;
        int index;
        int value;
    };
    std::vector<Change> queued;
    bool unplugged = false;
};

#endif
