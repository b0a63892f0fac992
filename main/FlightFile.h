#ifndef FLIGHT_FILE_H
#define FLIGHT_FILE_H

#include "FlightSnapshot.h"

#include <cstdint>
#include <vector>

// A recorded flight as the file holds it (docs/flight-files.md): the state
// the flight started from, then frame after frame the input events that
// arrived in it and its time step. Numbers are written so that they read
// back bit for bit.
struct FlightRecording
{
    static const int FORMAT = 1;              // the version this program writes and reads

    // What the flight controls and their extensions held when it began.
    using Start = FlightSnapshot;

    // One input event, as the listener received it.
    struct Event
    {
        enum Kind : std::uint8_t
        {
            KEY_DOWN, KEY_UP,                 // code: OIS key code
            MOUSE_MOVE,                       // x, y: relative motion; buttons held
            MOUSE_DOWN, MOUSE_UP,             // code: the button; buttons held
            PAD_AXIS,                         // code: the axis; x: its raw value
            PAD_DOWN, PAD_UP                  // code: the button
        };
        Kind  kind;
        int   code;
        int   x;
        int   y;
        int   buttons;
    };

    // A frame: the events before `eventsEnd` not taken by an earlier frame,
    // then a step of `seconds`.
    struct Frame
    {
        std::size_t  eventsEnd;
        Ogre::Real   seconds;
    };

    Ogre::String        program;              // the version of the program that recorded it
    Ogre::String        terrain;              // identity of the terrain it was flown over
    Start               start;
    std::vector<Event>  events;
    std::vector<Frame>  frames;

    Ogre::Real seconds() const;               // the whole flight's time

    // Keys that work on the program rather than fly (R, Escape, F, Print
    // Screen): never recorded, and refused in a file.
    static bool programKey(int code);
};

namespace FlightFile
{
    // Reads a flight file. Anything that is not one, or that asks for more
    // than the limits allow (InputLimits.h), fails with an engine exception
    // naming the file and the line.
    FlightRecording read(const Ogre::String& path);

    // The text of a flight file; and the file written beside the others,
    // under the first free name of "flight_1.flight", "flight_2.flight", ...
    Ogre::String text(const FlightRecording& flight);
    Ogre::String writeNext(const FlightRecording& flight);   // the name written

    // The bytes each part of the text takes, for a recorder that keeps its
    // file within the reader's limit as it goes: the text is the header,
    // then each event and each frame's line, then the end line.
    std::size_t  headerLength(const FlightRecording& flight);
    std::size_t  eventLength(const FlightRecording::Event& event);
    std::size_t  frameLength(Ogre::Real seconds);
    std::size_t  endLength(std::size_t frames);

    // An identity of the terrain: a hash of its description and its
    // heightmap, read from the resource groups.
    Ogre::String terrainIdentity(const Ogre::String& description);

    // A flight recorded over another terrain than `terrainHere` still flies,
    // but need not fly as it did: a warning in the log and on standard error.
    void warnIfOtherTerrain(const FlightRecording& flight, const Ogre::String& fileName,
                            const Ogre::String& terrainHere);

    // The flight file (a regular file named "*.flight") last written in
    // these folders, as "FOLDER/NAME" ("NAME" for "."); empty when there is none.
    Ogre::String newest(const std::vector<Ogre::String>& folders);
}

#endif
