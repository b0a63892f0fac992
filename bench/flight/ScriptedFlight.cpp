#include "ScriptedFlight.h"

#include "FlightTuning.h"
#include "VorlanFrameListener.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    using Leg = ScriptedFlight::Leg;

    // The ship starts just above the ground in the basin at the origin,
    // facing +Z along the valley. The turns are whole and half circles and
    // every climb, dive and strafe is undone by a later one, so the flight
    // ends where it began, facing the same way, and can be flown again.
    //
    //   seconds  keys   right  nose   right button  what
    const Leg legs[] = {
        {1.0f,    "",    0,     0,     false, "waiting on the ground"},
        {3.0f,    "WQ",  0,     0,     false, "take-off"},
        {12.0f,   "WQ",  30,    0,     false, "climbing turn to the right"},
        {6.0f,    "W",   -30,   0,     false, "half turn to the left"},
        {1.0f,    "W",   0,     -35,   false, "nose down"},
        {5.0f,    "WE",  0,     0,     false, "dive onto the hill"},
        {1.0f,    "W",   0,     35,    false, "pulling up"},
        {3.0f,    "WA",  0,     0,     false, "strafing left"},
        {3.0f,    "WD",  0,     0,     false, "strafing right"},
        {2.0f,    "S",   0,     0,     false, "backing off"},
        {2.0f,    "W",   40,    0,     true,  "looking around, mouse freed"},
        {6.0f,    "W",   -30,   0,     false, "half turn home"},
        {8.0f,    "WE",  0,     0,     false, "descending along the valley"},
        {1.25f,   "W",   0,     0,     false, "arriving"},
        {5.75f,   "",    0,     0,     false, "hovering at the start"},
    };
    const std::size_t legCount = std::size(legs);

    Ogre::Real durationOfAllLegs()
    {
        Ogre::Real seconds = 0;
        for (const Leg& leg : legs)
            seconds += leg.seconds;
        return seconds;
    }

    OIS::KeyCode keyCodeOf(char letter)
    {
        switch (letter)
        {
        case 'W': return OIS::KC_W;
        case 'S': return OIS::KC_S;
        case 'A': return OIS::KC_A;
        case 'D': return OIS::KC_D;
        case 'Q': return OIS::KC_Q;
        case 'E': return OIS::KC_E;
        default:  return OIS::KC_UNASSIGNED;
        }
    }

    bool holds(const Leg& leg, char letter)
    {
        return std::strchr(leg.keys, letter) != nullptr;
    }

    // Whole units of motion out of `pending`; the fraction stays for later.
    int takeWholeUnits(Ogre::Real& pending)
    {
        const Ogre::Real whole = std::trunc(pending);
        pending -= whole;
        return static_cast<int>(whole);
    }
}

const Ogre::Real ScriptedFlight::DURATION = durationOfAllLegs();

ScriptedFlight::ScriptedFlight(VorlanFrameListener& listener)
    : listener(listener),
      legIndex(0),
      completedPasses(0),
      legTime(0),
      totalTime(0),
      pendingX(0),
      pendingY(0),
      started(false)
{
}

void ScriptedFlight::step(Ogre::Real seconds)
{
    // 1. The keys of the leg that starts now.
    if (!started)
    {
        started = true;
        changeKeys(nullptr, legs[0]);
    }
    while (legTime >= legs[legIndex].seconds)
    {
        legTime -= legs[legIndex].seconds;
        const std::size_t next = (legIndex + 1) % legCount;
        if (next == 0)
            ++completedPasses;
        changeKeys(&legs[legIndex], legs[next]);
        legIndex = next;
        pendingX = pendingY = 0;
    }

    // 2. The mouse motion of this step, as one event like a capture gives.
    moveMouse(seconds);

    legTime += seconds;
    totalTime += seconds;
}

Ogre::Real ScriptedFlight::elapsed() const
{
    return totalTime;
}

std::size_t ScriptedFlight::passes() const
{
    return completedPasses;
}

const char* ScriptedFlight::legName() const
{
    return legs[legIndex].name;
}

void ScriptedFlight::changeKeys(const Leg* before, const Leg& after)
{
    // Every release hides the jet, so the releases come first and a key
    // pressed now shows it again.
    if (before)
        for (const char* key = before->keys; *key; ++key)
            if (!holds(after, *key))
                release(*key);
    for (const char* key = after.keys; *key; ++key)
        if (!before || !holds(*before, *key))
            press(*key);
}

void ScriptedFlight::moveMouse(Ogre::Real seconds)
{
    const Leg& leg = legs[legIndex];
    pendingX += leg.turnRight / FlightTuning::steeringRate * seconds;
    pendingY += leg.noseUp / FlightTuning::steeringRate * seconds;
    const int x = takeWholeUnits(pendingX);
    const int y = takeWholeUnits(pendingY);
    if (x == 0 && y == 0)
        return;

    // Moving the mouse down the screen raises the nose.
    OIS::MouseState state;
    state.X.rel = x;
    state.Y.rel = y;
    state.buttons = leg.rightButton ? 1 << OIS::MB_Right : 0;
    listener.mouseMoved(OIS::MouseEvent(nullptr, state));
}

void ScriptedFlight::press(char letter)
{
    listener.keyPressed(OIS::KeyEvent(nullptr, keyCodeOf(letter), 0));
}

void ScriptedFlight::release(char letter)
{
    listener.keyReleased(OIS::KeyEvent(nullptr, keyCodeOf(letter), 0));
}
