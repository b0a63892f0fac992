/*
 * Keeps the flight display's four captions in step with the ship. The constructor looks up the
 * overlay and caption elements by name, hides the overlay and writes the texts of all-zero
 * readings. Each frame, update turns the ship's move and pose into whole-number readings and calls
 * write only when they differ from those on show; write then sets only the captions whose text
 * changed. A missing overlay or caption leaves a null pointer, but the texts are kept all the
 * same, and a note line counts down on update's seconds.
 */
#include "FlightHud.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <cmath>
#include <cstdio>

namespace
{
    const char* const OVERLAY = "Vorlan/HudOverlay";
    const char* const CAPTION_NAMES[FlightHud::CAPTIONS] = {
        "Vorlan/Hud/Speed", "Vorlan/Hud/Height", "Vorlan/Hud/Altitude", "Vorlan/Hud/Heading"};
    const char* const NOTE_NAME = "Vorlan/Hud/Note";
    const int FULL_CIRCLE = 360;

    int whole(Ogre::Real value)
    {
        return static_cast<int>(std::lround(value));
    }

    // Clockwise seen from above: the ship's right is its -X.
    int headingOf(const Ogre::Quaternion& orientation)
    {
        const Ogre::Vector3 nose = orientation * Ogre::Vector3::UNIT_Z;
        // A nose along +Z gives 0 degrees; a nose along -X (the ship's right) gives atan2(1, 0),
        // which is 90.
        const int degrees = whole(Ogre::Radian(std::atan2(-nose.x, nose.z)).valueDegrees());
        // Brings a negative or full-circle angle into 0 to 359: -90 becomes (-90 + 360) % 360 =
        // 270, and 359.6 rounded to 360 becomes 0.
        return (degrees % FULL_CIRCLE + FULL_CIRCLE) % FULL_CIRCLE;
    }
}

bool FlightHud::Readings::operator==(const Readings& other) const
{
    return speed == other.speed && height == other.height && overGround == other.overGround &&
           altitude == other.altitude && heading == other.heading;
}

FlightHud::FlightHud()
    : overlay(nullptr), captions{}, readings{0, 0, false, 0, 0}, noteLine(NOTE_NAME), noteLeft(0), visible(false)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    overlay = overlays.getByName(OVERLAY);
    if (overlay)
    {
        for (int i = 0; i < CAPTIONS; ++i)
            if (overlays.hasOverlayElement(CAPTION_NAMES[i]))
                captions[i] = overlays.getOverlayElement(CAPTION_NAMES[i]);
        overlay->hide();
    }
    captionTexts = textsOf(readings);
    for (int i = 0; i < CAPTIONS; ++i)
        if (captions[i])
            captions[i]->setCaption(captionTexts[i]);
}

void FlightHud::setVisible(bool show)
{
    // The wish is stored even without an overlay, so isVisible reports what was asked for.
    if (show == visible)
        return;
    visible = show;
    if (!overlay)
        return;
    if (show)
        overlay->show();
    else
        overlay->hide();
}

bool FlightHud::isVisible() const
{
    return visible;
}

void FlightHud::update(const Ogre::Vector3& from, const Ogre::Vector3& to, Ogre::Real seconds,
                       const Ogre::Quaternion& orientation, const Ogre::Real* ground)
{
    if (noteLeft > 0 && seconds > 0)
    {
        // The countdown runs on frame time only, so frames of zero seconds don't shorten a note.
        noteLeft -= seconds;
        if (noteLeft <= 0)
            showNote("");
    }

    Readings now = readings;
    // A frame without time has no speed of its own: the last one stands.
    if (seconds > 0)
        now.speed = whole(from.distance(to) / seconds);
    now.overGround = ground != nullptr;
    // With no ground the height is 0, and its caption shows "---" rather than a number.
    now.height = ground ? whole(to.y - *ground) : 0;
    now.altitude = whole(to.y);
    now.heading = headingOf(orientation);
    if (!(now == readings))
        write(now);
}

void FlightHud::showNote(const Ogre::String& text)
{
    noteLine.show(text);
    noteLeft = text.empty() ? 0 : NOTE_SECONDS;
}

const Ogre::String& FlightHud::note() const
{
    return noteLine.text();
}

const FlightHud::Readings& FlightHud::shown() const
{
    return readings;
}

const std::array<Ogre::String, FlightHud::CAPTIONS>& FlightHud::texts() const
{
    return captionTexts;
}

std::array<Ogre::String, FlightHud::CAPTIONS> FlightHud::textsOf(const Readings& r)
{
    char heading[8];
    // Pads to three digits, so 7 shows as "007". The buffer of 8 holds that and the terminator.
    std::snprintf(heading, sizeof heading, "%03d", r.heading);
    return {"Speed " + std::to_string(r.speed),
            "Height " + (r.overGround ? std::to_string(r.height) : Ogre::String("---")),
            "Altitude " + std::to_string(r.altitude),
            "Heading " + Ogre::String(heading)};
}

void FlightHud::write(const Readings& now)
{
    readings = now;
    const std::array<Ogre::String, CAPTIONS> fresh = textsOf(now);
    for (int i = 0; i < CAPTIONS; ++i)
    {
        // Unchanged captions are skipped, so a frame where only the heading turned sets one
        // caption.
        if (fresh[i] == captionTexts[i])
            continue;
        captionTexts[i] = fresh[i];
        if (captions[i])
            captions[i]->setCaption(fresh[i]);
    }
}
