/*
 * Supplies an OIS input manager whose keyboard, mouse and gamepad are fed by the browser's events
 * through Emscripten instead of a desktop input system. The keyboard and mouse register HTML5
 * callbacks in _initialize, and these only queue what happened. Each capture call empties that
 * queue, updates the device's state and, when the device is buffered and has a listener, reports
 * the events in their order. The gamepad registers no callbacks and polls the browser's first pad
 * on each capture. The manager is its own factory and hands out at most one device of each type at
 * a time.
 */
#include "WebParts.h"

#include <OIS.h>
#include <Ogre.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// OIS devices fed by the page's keyboard, mouse and gamepad events.
namespace
{
    using webPage::canvas;

    // ---- Keyboard -------------------------------------------------------

    // The browser names a key by where it sits (KeyboardEvent.code), as
    // OIS's key codes do.
    const std::pair<const char*, OIS::KeyCode> keyCodes[] = {
        {"KeyA", OIS::KC_A}, {"KeyB", OIS::KC_B}, {"KeyC", OIS::KC_C}, {"KeyD", OIS::KC_D},
        {"KeyE", OIS::KC_E}, {"KeyF", OIS::KC_F}, {"KeyG", OIS::KC_G}, {"KeyH", OIS::KC_H},
        {"KeyI", OIS::KC_I}, {"KeyJ", OIS::KC_J}, {"KeyK", OIS::KC_K}, {"KeyL", OIS::KC_L},
        {"KeyM", OIS::KC_M}, {"KeyN", OIS::KC_N}, {"KeyO", OIS::KC_O}, {"KeyP", OIS::KC_P},
        {"KeyQ", OIS::KC_Q}, {"KeyR", OIS::KC_R}, {"KeyS", OIS::KC_S}, {"KeyT", OIS::KC_T},
        {"KeyU", OIS::KC_U}, {"KeyV", OIS::KC_V}, {"KeyW", OIS::KC_W}, {"KeyX", OIS::KC_X},
        {"KeyY", OIS::KC_Y}, {"KeyZ", OIS::KC_Z},
        {"Digit0", OIS::KC_0}, {"Digit1", OIS::KC_1}, {"Digit2", OIS::KC_2}, {"Digit3", OIS::KC_3},
        {"Digit4", OIS::KC_4}, {"Digit5", OIS::KC_5}, {"Digit6", OIS::KC_6}, {"Digit7", OIS::KC_7},
        {"Digit8", OIS::KC_8}, {"Digit9", OIS::KC_9},
        {"F1", OIS::KC_F1}, {"F2", OIS::KC_F2}, {"F3", OIS::KC_F3}, {"F4", OIS::KC_F4},
        {"F5", OIS::KC_F5}, {"F6", OIS::KC_F6}, {"F7", OIS::KC_F7}, {"F8", OIS::KC_F8},
        {"F9", OIS::KC_F9}, {"F10", OIS::KC_F10}, {"F11", OIS::KC_F11}, {"F12", OIS::KC_F12},
        {"ArrowUp", OIS::KC_UP}, {"ArrowDown", OIS::KC_DOWN},
        {"ArrowLeft", OIS::KC_LEFT}, {"ArrowRight", OIS::KC_RIGHT},
        {"PageUp", OIS::KC_PGUP}, {"PageDown", OIS::KC_PGDOWN}, {"Home", OIS::KC_HOME},
        {"End", OIS::KC_END}, {"Insert", OIS::KC_INSERT}, {"Delete", OIS::KC_DELETE},
        {"Enter", OIS::KC_RETURN}, {"Space", OIS::KC_SPACE}, {"Tab", OIS::KC_TAB},
        {"Backspace", OIS::KC_BACK}, {"PrintScreen", OIS::KC_SYSRQ}, {"Pause", OIS::KC_PAUSE},
        {"ShiftLeft", OIS::KC_LSHIFT}, {"ShiftRight", OIS::KC_RSHIFT},
        {"ControlLeft", OIS::KC_LCONTROL}, {"ControlRight", OIS::KC_RCONTROL},
        {"AltLeft", OIS::KC_LMENU}, {"AltRight", OIS::KC_RMENU}, {"CapsLock", OIS::KC_CAPITAL},
        {"Minus", OIS::KC_MINUS}, {"Equal", OIS::KC_EQUALS}, {"BracketLeft", OIS::KC_LBRACKET},
        {"BracketRight", OIS::KC_RBRACKET}, {"Semicolon", OIS::KC_SEMICOLON},
        {"Quote", OIS::KC_APOSTROPHE}, {"Backquote", OIS::KC_GRAVE}, {"Backslash", OIS::KC_BACKSLASH},
        {"Comma", OIS::KC_COMMA}, {"Period", OIS::KC_PERIOD}, {"Slash", OIS::KC_SLASH},
    };

    // A linear search of the table; a code that is not in it, Escape among them, yields
    // KC_UNASSIGNED, which onKey ignores.
    OIS::KeyCode keyCodeOf(const char* code)
    {
        for (const auto& entry : keyCodes)
        {
            if (std::strcmp(entry.first, code) == 0)
                return entry.second;
        }
        return OIS::KC_UNASSIGNED;
    }

    class WebKeyboard : public OIS::Keyboard
    {
    public:
        WebKeyboard(OIS::InputManager* creator, bool buffered)
            : OIS::Keyboard("Browser", buffered, 0, creator)
        {
            // No key counts as down until the browser reports one.
            std::memset(keys, 0, sizeof keys);
        }
        ~WebKeyboard() override
        {
            // Null handlers unhook the window's key events, so the browser no longer calls into a
            // deleted keyboard.
            emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
            emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        }

        void _initialize() override
        {
            // Registered on the window rather than the canvas, so keys count whichever element has
            // the focus; both events share onKey, which tells them apart by their type.
            emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebKeyboard::onKey);
            emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebKeyboard::onKey);
        }
        void setBuffered(bool buffered) override { mBuffered = buffered; }
        OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }

        // Hands the keys pressed and let go since the last frame to the
        // listener, in their order, as OIS does on the desktop.
        void capture() override
        {
            std::deque<std::pair<OIS::KeyCode, bool>> events;
            // Swapping empties the queue in one step, so each browser event is handled in exactly
            // one capture.
            events.swap(pending);
            for (const auto& event : events)
            {
                // The state is updated even when unbuffered, so isKeyDown and copyKeyStates follow
                // the presses; a key pressed and let go within one frame ends up not down.
                keys[event.first] = event.second;
                if (!mBuffered || !mListener)
                    continue;
                const OIS::KeyEvent keyEvent(this, event.first, 0);
                if (event.second)
                    mListener->keyPressed(keyEvent);
                else
                    mListener->keyReleased(keyEvent);
            }
        }

        bool isKeyDown(OIS::KeyCode key) const override { return keys[key]; }
        // Answers with the browser's code for the key, for example KC_A gives "KeyA", or with an
        // empty string; the text lives in a member, so each call overwrites the previous answer.
        const std::string& getAsString(OIS::KeyCode key) override
        {
            for (const auto& entry : keyCodes)
            {
                if (entry.second == key)
                    return name = entry.first;
            }
            return name = "";
        }
        void copyKeyStates(char states[256]) const override
        {
            for (int key = 0; key < 256; ++key)
                states[key] = keys[key];
        }

    private:
        static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self)
        {
            const OIS::KeyCode key = keyCodeOf(event->code);
            // Escape belongs to the browser: it gives the pointer back and
            // leaves full screen; the page itself never ends.
            if (key == OIS::KC_UNASSIGNED || key == OIS::KC_ESCAPE)
                return EM_FALSE;
            // Keyup is the only other event type registered for onKey, so anything that is not
            // keydown counts as a release.
            const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
            // A held key's repeats are swallowed without being queued, so a listener sees one
            // press per hold while the browser still gets no default action.
            if (down && event->repeat)
                return EM_TRUE;
            // Returning true has Emscripten suppress the browser's default action. The test below
            // is false only for codes starting with F that are at most three characters long,
            // which in the table are F1 to F12.
            static_cast<WebKeyboard*>(self)->pending.emplace_back(key, down);
            // The page keeps the keys it flies with (no scrolling, no
            // browser shortcut), but not the browser's own F keys.
            return std::strncmp(event->code, "F", 1) != 0 || std::strlen(event->code) > 3;
        }

        // copyKeyStates copies this array into OIS's 256 entries as it is.
        bool                                        keys[256];   // down now, by OIS key code
        std::deque<std::pair<OIS::KeyCode, bool>>   pending;     // since the last capture: key, down
        std::string                                 name;        // the last getAsString answer
    };

    // ---- Mouse ----------------------------------------------------------

    class WebMouse : public OIS::Mouse
    {
    public:
        WebMouse(OIS::InputManager* creator, bool buffered) : OIS::Mouse("Browser", buffered, 0, creator) {}
        ~WebMouse() override
        {
            // Unhooks all four canvas events, so no callback reaches a deleted mouse.
            emscripten_set_mousemove_callback(canvas, nullptr, true, nullptr);
            emscripten_set_mousedown_callback(canvas, nullptr, true, nullptr);
            emscripten_set_mouseup_callback(canvas, nullptr, true, nullptr);
            emscripten_set_wheel_callback(canvas, nullptr, true, nullptr);
        }

        void _initialize() override
        {
            // All four are on the canvas, so a click elsewhere on the page neither captures the
            // pointer nor counts as a button.
            emscripten_set_mousemove_callback(canvas, this, true, &WebMouse::onMove);
            emscripten_set_mousedown_callback(canvas, this, true, &WebMouse::onButton);
            emscripten_set_mouseup_callback(canvas, this, true, &WebMouse::onButton);
            emscripten_set_wheel_callback(canvas, this, true, &WebMouse::onWheel);
        }
        void setBuffered(bool buffered) override { mBuffered = buffered; }
        OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }

        // Moves and buttons since the last frame: one move event with their
        // sum, then the buttons in their order, as OIS does on the desktop.
        void capture() override
        {
            // The relative values are this frame's sums. X.abs and Y.abs stay within the width and
            // height set in the state: X.abs 790 plus a move of 20 in a width of 800 gives 800.
            // Z.abs grows without limit.
            mState.X.rel = moveX;
            mState.Y.rel = moveY;
            mState.Z.rel = wheel;
            mState.X.abs = Ogre::Math::Clamp(mState.X.abs + moveX, 0, mState.width);
            mState.Y.abs = Ogre::Math::Clamp(mState.Y.abs + moveY, 0, mState.height);
            mState.Z.abs += wheel;
            const bool moved = moveX || moveY || wheel;
            // Cleared before the listener runs, so movement arriving afterwards counts toward the
            // next frame.
            moveX = moveY = wheel = 0;
            if (moved && mBuffered && mListener)
                mListener->mouseMoved(OIS::MouseEvent(this, mState));

            std::deque<std::pair<OIS::MouseButtonID, bool>> events;
            events.swap(pending);
            for (const auto& event : events)
            {
                // The bit mask changes before each event is reported, so a listener sees a state
                // that already includes that press or release.
                if (event.second)
                    mState.buttons |= 1 << event.first;
                else
                    mState.buttons &= ~(1 << event.first);
                if (!mBuffered || !mListener)
                    continue;
                if (event.second)
                    mListener->mousePressed(OIS::MouseEvent(this, mState), event.first);
                else
                    mListener->mouseReleased(OIS::MouseEvent(this, mState), event.first);
            }
        }

    private:
        static EM_BOOL onMove(int, const EmscriptenMouseEvent* event, void* self)
        {
            // Only a captured pointer steers: a pointer that merely crosses
            // the page does not turn the ship.
            EmscriptenPointerlockChangeEvent lock;
            // The movement fields are summed rather than positions, because a locked pointer
            // reports movement while its position stays put.
            if (emscripten_get_pointerlock_status(&lock) != EMSCRIPTEN_RESULT_SUCCESS || !lock.isActive)
                return EM_FALSE;
            WebMouse* mouse = static_cast<WebMouse*>(self);
            mouse->moveX += event->movementX;
            mouse->moveY += event->movementY;
            return EM_TRUE;
        }
        static EM_BOOL onButton(int type, const EmscriptenMouseEvent* event, void* self)
        {
            // A click on the canvas captures the pointer for steering (the
            // browser allows it only while handling the click).
            if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
                emscripten_request_pointerlock(canvas, EM_FALSE);
            // The browser numbers left, middle, right; OIS left, right, middle.
            static const OIS::MouseButtonID buttons[] = {OIS::MB_Left, OIS::MB_Middle, OIS::MB_Right};
            // Buttons past the third are left to the browser; browser button 2 maps to buttons[2],
            // MB_Right.
            if (event->button > 2)
                return EM_FALSE;
            static_cast<WebMouse*>(self)->pending.emplace_back(buttons[event->button],
                                                                type == EMSCRIPTEN_EVENT_MOUSEDOWN);
            return EM_TRUE;
        }
        static EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* self)
        {
            // The browser's deltaY is positive when the page would scroll down, OIS counts a wheel
            // turned up as positive, hence the minus; a fractional delta is truncated toward zero.
            static_cast<WebMouse*>(self)->wheel -= int(event->deltaY);
            return EM_TRUE;
        }

        int                                               moveX = 0, moveY = 0, wheel = 0;  // since the last capture
        std::deque<std::pair<OIS::MouseButtonID, bool>>   pending;                          // button, down
    };

    // ---- Gamepad --------------------------------------------------------

    // The first pad of the browser's Gamepad API, in its standard mapping
    // (axes: left X, left Y, right X, right Y; buttons A, B, X, Y, LB, RB,
    // ...). A pad shows itself to a page only after its first button
    // press, so the device is there from the start and reads nothing until
    // then.
    class WebJoyStick : public OIS::JoyStick
    {
    public:
        // The first four axes and seventeen buttons of the standard mapping; whatever the pad
        // lacks reads as zero or not pressed.
        static const int AXES = 4;
        static const int BUTTONS = 17;

        WebJoyStick(OIS::InputManager* creator, bool buffered) : OIS::JoyStick("Browser", buffered, 0, creator)
        {
            // The sizes are set once here; capture only writes into them.
            mState.mAxes.resize(AXES);
            mState.mButtons.resize(BUTTONS, false);
        }

        void _initialize() override {}
        void setBuffered(bool buffered) override { mBuffered = buffered; }
        OIS::Interface* queryInterface(OIS::Interface::IType) override { return nullptr; }

        void capture() override
        {
            EmscriptenGamepadEvent pad;
            // When sampling fails, no pad is present or the first pad is disconnected, the pad is
            // zeroed, so this capture centres every axis and releases every button, reporting each
            // change.
            if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS ||
                emscripten_get_num_gamepads() < 1 ||
                emscripten_get_gamepad_status(0, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
                std::memset(&pad, 0, sizeof pad);
            OIS::JoyStickListener* listener = getEventCallback();
            for (int axis = 0; axis < AXES; ++axis)
            {
                const double value = axis < pad.numAxes ? pad.axis[axis] : 0;
                // An axis at -0.5 becomes half of -MAX_AXIS, and readings beyond -1 or 1 are
                // clamped; only a changed value is stored and reported.
                const int scaled = int(Ogre::Math::Clamp(value, -1.0, 1.0) * MAX_AXIS);
                if (scaled == mState.mAxes[axis].abs)
                    continue;
                mState.mAxes[axis].abs = scaled;
                if (mBuffered && listener)
                    listener->axisMoved(OIS::JoyStickEvent(this, mState), axis);
            }
            for (int button = 0; button < BUTTONS; ++button)
            {
                // A button past the pad's own count reads as not pressed.
                const bool down = button < pad.numButtons && pad.digitalButton[button];
                if (down == mState.mButtons[button])
                    continue;
                mState.mButtons[button] = down;
                if (!mBuffered || !listener)
                    continue;
                if (down)
                    listener->buttonPressed(OIS::JoyStickEvent(this, mState), button);
                else
                    listener->buttonReleased(OIS::JoyStickEvent(this, mState), button);
            }
        }
    };

    // ---- Input manager --------------------------------------------------

    class WebInputManager : public OIS::InputManager, public OIS::FactoryCreator
    {
    public:
        WebInputManager() : OIS::InputManager("Browser") {}

        // The manager registers itself as the factory that makes its own devices.
        void _initialize(OIS::ParamList&) override { addFactoryCreator(this); }

        OIS::DeviceList freeDeviceList() override
        {
            OIS::DeviceList list;
            // A type is listed only while its one device has not been handed out.
            for (OIS::Type type : {OIS::OISKeyboard, OIS::OISMouse, OIS::OISJoyStick})
            {
                if (freeDevices(type))
                    list.insert(std::make_pair(type, mInputSystemName));
            }
            return list;
        }
        int totalDevices(OIS::Type type) override
        {
            // One device each of keyboard, mouse and joystick and none of any other type; the
            // comparison's bool becomes 1 or 0.
            return type == OIS::OISKeyboard || type == OIS::OISMouse || type == OIS::OISJoyStick;
        }
        int freeDevices(OIS::Type type) override
        {
            // used holds a type for as long as its device exists, so a second request for the same
            // type finds none free.
            const auto taken = std::find(used.begin(), used.end(), type) != used.end();
            return totalDevices(type) && !taken;
        }
        bool vendorExist(OIS::Type type, const std::string& vendor) override
        {
            return totalDevices(type) && vendor == mInputSystemName;
        }
        OIS::Object* createObject(OIS::InputManager* creator, OIS::Type type, bool buffered,
                                  const std::string&) override
        {
            // Records the type before making the device; every type other than keyboard and mouse
            // gets a joystick.
            used.push_back(type);
            switch (type)
            {
            case OIS::OISKeyboard: return new WebKeyboard(creator, buffered);
            case OIS::OISMouse:    return new WebMouse(creator, buffered);
            default:               return new WebJoyStick(creator, buffered);
            }
        }
        void destroyObject(OIS::Object* device) override
        {
            // Removes one record of the device's type, freeing that type for a later createObject.
            used.erase(std::find(used.begin(), used.end(), device->type()));
            delete device;
        }

    private:
        std::vector<OIS::Type> used;    // the device types handed out
    };
}

OIS::InputManager* OIS::createWebInputManager()
{
    // Each call makes a separate manager with its own record of the devices handed out.
    return new WebInputManager();
}
