#ifndef SCRIPTED_FLIGHT_H
#define SCRIPTED_FLIGHT_H

#include <OIS.h>
#include <OgrePrerequisites.h>

#include <cstddef>

class VorlanFrameListener;

// A fixed flight of one minute, fed to the flight controls through their
// own key and mouse handlers: a take-off, climbing turns, a dive onto a
// hill that the terrain lift has to catch, strafing, and a glide home.
// The same sequence of time steps always gives the same sequence of
// events, so a flight flown twice renders the same frames. The flight ends
// about where it began, flying the way it began, so it can be flown again
// and again: after its last leg it starts over.
//
// Call step once per frame, before the frame starts, with that frame's
// time step: the listener's next frameStarted then moves the ship by the
// events just delivered, as it would after a capture of real devices.
class ScriptedFlight
{
public:
    static const Ogre::Real DURATION;           // seconds of one pass of the flight

    explicit ScriptedFlight(VorlanFrameListener& listener);

    // Delivers the key presses and releases due at the current time and
    // the mouse motion of the next `seconds`, then advances by them.
    void step(Ogre::Real seconds);

    Ogre::Real   elapsed() const;               // seconds flown since construction
    std::size_t  passes() const;                // whole passes of the flight completed
    const char*  legName() const;               // what the flight does at the current time

    // One stretch of the flight: what is held and how the mouse moves.
    struct Leg
    {
        Ogre::Real   seconds;                   // how long it lasts
        const char*  keys;                      // flight keys held throughout, as letters: "WQ"
        Ogre::Real   turnRight;                 // degrees per second the mouse turns the ship to its right
        Ogre::Real   noseUp;                    // degrees per second the mouse raises the nose
        bool         rightButton;               // the right button is held, so the mouse does not steer
        const char*  name;                      // what the leg is for
    };

private:
    // Releases what `after` lets go, then presses what it adds; with no
    // leg before, presses all of `after`.
    void changeKeys(const Leg* before, const Leg& after);
    void moveMouse(Ogre::Real seconds);
    void press(char letter);
    void release(char letter);

    VorlanFrameListener&  listener;             // whose handlers receive the events
    std::size_t           legIndex;             // the leg being flown
    std::size_t           completedPasses;      // passes flown to their end
    Ogre::Real            legTime;              // seconds into the current leg
    Ogre::Real            totalTime;            // seconds since construction
    Ogre::Real            pendingX;             // mouse motion owed but less than one unit
    Ogre::Real            pendingY;
    bool                  started;              // the first leg's keys have been pressed
};

#endif
