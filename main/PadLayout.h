#ifndef PAD_LAYOUT_H
#define PAD_LAYOUT_H

#include <OgrePrerequisites.h>

// Where a standard two-stick pad (the common Xbox layout) has its sticks
// and buttons, by the input library's numbers. They differ by platform:
// on Linux the library numbers the device's evdev axes and buttons in the
// order of their codes (ABS_X, ABS_Y, ABS_Z = left trigger, ABS_RX, ABS_RY,
// ABS_RZ = right trigger; BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR,
// BTN_SELECT, BTN_START, ...), on Windows in the order DirectInput
// enumerates them (the left stick's Y before its X, the right stick's Y
// before its X, then both triggers as one Z axis; buttons A, B, X, Y, LB,
// RB, Back, Start, ...); in a browser as the Gamepad API's standard mapping
// has them (left X, left Y, right X, right Y; buttons A, B, X, Y, LB, RB,
// LT, RT, Back, Start, ...).
struct PadLayout
{
    int  strafeAxis;     // left stick, left to right: A and D
    int  forwardAxis;    // left stick, up is negative: W and S
    int  yawAxis;        // right stick, left to right: steering like the mouse's
    int  pitchAxis;      // right stick, up is negative; pulled back raises the nose
    int  climbButton;    // left shoulder: Q
    int  sinkButton;     // right shoulder: E
    int  hudButton;      // Y: the heads-up display, as H
    int  cameraButton;   // X: the next camera, as C
    int  pauseButton;    // Start: a replay paused and resumed, as Space
    int  restartButton;  // Back: a replay from its start, as Backspace
};

namespace PadLayouts
{
    //                                    strafe forward yaw pitch climb sink hud camera pause restart
    constexpr PadLayout evdev        = {  0,     1,      3,  4,    4,    5,   3,  2,     7,    6 };   // Linux
    constexpr PadLayout directInput  = {  1,     0,      3,  2,    4,    5,   3,  2,     7,    6 };   // Windows
    constexpr PadLayout standardGamepad = { 0,   1,      2,  3,    4,    5,   3,  2,     9,    8 };   // a browser

    // Deflection the pad ignores around the middle, as a share of full, so
    // that a worn stick that does not centre does not drift the ship.
    constexpr Ogre::Real deadZone    = 0.15f;
    // Degrees a second the right stick turns the ship at full deflection:
    // about what a brisk sweep of the mouse gives.
    constexpr Ogre::Real turnRate    = 90;
}

#endif
