#ifndef TAPED_FLIGHT_H
#define TAPED_FLIGHT_H

#include "FlightSnapshot.h"

#include <OIS.h>

// The flight as the flight tape sees it; the flight controls implement it.
// A recording begins from a snapshot and a replay restores one; a replay
// then hands its events to the flight's own handlers, as the devices would,
// which is what makes it fly exactly as recorded.
class TapedFlight
{
public:
    virtual FlightSnapshot snapshot() = 0;                    // the flight as it is now
    virtual void restore(const FlightSnapshot& state) = 0;    // puts the flight in `state`
    virtual void letGo() = 0;                                 // every key and stick of a replay released

    virtual OIS::KeyListener&       keyHandler() = 0;         // where replayed events go
    virtual OIS::MouseListener&     mouseHandler() = 0;
    virtual OIS::JoyStickListener&  padHandler() = 0;

    virtual void showNote(const Ogre::String& text) = 0;      // a line on the display for a few seconds

protected:
    ~TapedFlight() = default;
};

#endif
