#ifndef FLIGHT_HUD_H
#define FLIGHT_HUD_H

#include "HudLine.h"

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>

namespace Ogre { class Overlay; class OverlayElement; }

// The heads-up display over the flight: speed, height above the ground,
// altitude and heading, with a marker at the screen's centre. It reads the
// ship once a frame and rewrites a caption only when the number it shows
// changes. Without its overlay (media left out) it still keeps its texts.
class FlightHud
{
public:
    // What the display shows, in whole units.
    struct Readings
    {
        int   speed;         // units a second, from the ship's move over the last frame
        int   height;        // above the ground below the ship
        bool  overGround;    // false: no ground below, the height shows as unknown
        int   altitude;      // world height of the ship
        int   heading;       // degrees, clockwise from the start direction, 0 to 359

        bool operator==(const Readings& other) const;
    };
    static const int CAPTIONS = 4;
    static constexpr Ogre::Real NOTE_SECONDS = 4; // a note shows this long

    FlightHud();                                 // finds the overlay and its captions; shows nothing yet

    void setVisible(bool visible);               // shows or hides the whole display
    bool isVisible() const;                      // what was asked for last

    // Reads the ship after this frame's move, lift and turn. `from` is where
    // it was before the move, `seconds` the frame's time; `ground` the
    // height of the terrain below it, or null when there is none.
    void update(const Ogre::Vector3& from, const Ogre::Vector3& to, Ogre::Real seconds,
                const Ogre::Quaternion& orientation, const Ogre::Real* ground);

    // A short line under the readouts for a few seconds (NOTE_SECONDS of
    // updates), such as a screenshot that could not be saved; empty clears it.
    void showNote(const Ogre::String& text);
    const Ogre::String& note() const;            // the line on show now, or empty

    const Readings& shown() const;               // the readings on the display now
    const std::array<Ogre::String, CAPTIONS>& texts() const;  // its captions, top to bottom

    // The caption texts of a set of readings.
    static std::array<Ogre::String, CAPTIONS> textsOf(const Readings& readings);

private:
    void write(const Readings& readings);

    Ogre::Overlay*                                overlay;     // "Vorlan/HudOverlay", or null
    std::array<Ogre::OverlayElement*, CAPTIONS>   captions;    // speed, height, altitude, heading; each may be null
    Readings                                      readings;    // on show now
    std::array<Ogre::String, CAPTIONS>            captionTexts;
    HudLine                                       noteLine;    // "Vorlan/Hud/Note"
    Ogre::Real                                    noteLeft;    // seconds it still shows
    bool                                          visible;
};

#endif
