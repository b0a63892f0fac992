#ifndef GHOST_FLIGHT_H
#define GHOST_FLIGHT_H

#include "FlightFile.h"
#include "HudLine.h"
#include "PadReading.h"

#include <vector>

class VorlanFlyCharacter;
namespace Ogre { class OverlayElement; class SceneManager; }

// A recorded flight raced beside the user's: a second ship, drawn
// translucent, flies a flight file from where it began while the user flies
// on. It flies the file's steps through the same flight step as the user's
// ship, its events turned into velocity and turn as the flight controls
// turn them (FlightControls.h), so at every recorded time it is where a
// replay of the file has the ship, to the bit. The wall clock places it
// between two recorded steps, whatever the frame rate. The steps are flown
// by a hidden ship of its own, a bounded number a frame ahead of the clock,
// so that its path is known beyond where it is: the display tells how far
// away it is and whether the user is ahead of it or behind along that path.
class GhostFlight
{
public:
    // Where the recording has the ship after a step, and when.
    struct Pose
    {
        Ogre::Real        time;            // recorded seconds since the start
        Ogre::Vector3     position;
        Ogre::Quaternion  orientation;
        bool              jetVisible;
        Ogre::Real        jetSpeed;
    };

    GhostFlight();
    ~GhostFlight();                                          // the ghost leaves the scene

    // Starts `flight`, read from `fileName`, in `scene` from the recording's
    // start; a ghost flying already gives way. A flight recorded over
    // another terrain than `terrain` warns as a replay does.
    void start(FlightRecording flight, const Ogre::String& fileName, Ogre::SceneManager* scene,
               const Ogre::String& terrain);
    void stop();                                             // the ghost leaves the scene
    bool isFlying() const;

    // A frame of `seconds` on the wall clock: the ghost moves on, and the
    // display says how far it is from the user's ship at `user`.
    void update(Ogre::Real seconds, const Ogre::Vector3& user);

    // Where the recording has the ship `time` seconds after its start:
    // after a recorded step exactly its pose, between two steps on the way
    // from one to the next; before the start its start, after the end its end.
    Pose poseAt(Ogre::Real time);

    Ogre::Real           clock() const;                      // seconds since the start, on the wall clock
    Ogre::Real           distance() const;                   // from the user's ship, as last updated
    bool                 userAhead() const;                  // along the ghost's path, as last updated
    const Ogre::String&  status() const;                     // the display's line, or empty
    const Ogre::String&  fileName() const;                   // of the flight it flies, or empty
    VorlanFlyCharacter*  ship() const;                       // the translucent ship, or null

    // The display's line for a ghost `distance` units away, the user ahead or behind.
    static Ogre::String statusOf(Ogre::Real distance, bool userAhead);

private:
    bool flyNextStep();                                      // false once the recording is flown
    void feed(const FlightRecording::Event& event);          // as the flight controls take it
    void show(const Pose& pose);                             // the translucent ship at `pose`
    bool userIsAhead(const Ogre::Vector3& user) const;       // of the ghost, along its path

    FlightRecording        flight;
    Ogre::String           file;
    Ogre::SceneManager*    scene;          // where its ships are; null when no ghost flies
    VorlanFlyCharacter*    pathShip;       // hidden; flies the recording's steps one after the other
    VorlanFlyCharacter*    shownShip;      // translucent; where the wall clock has the ghost
    std::vector<Pose>      path;           // the start, then each step flown so far
    std::size_t            nextFrame;      // of the recording, the next to fly
    std::size_t            nextEvent;
    Ogre::Real             flownTime;      // recorded seconds of the steps flown, summed as a replay sums them
    Ogre::Real             wallClock;      // seconds since the ghost started
    Ogre::Real             lastDistance;
    bool                   ahead;
    PadReading             pad;            // as the recording's pad events leave it
    Ogre::Vector3          keysVelocity;   // the recording's flight keys' sum
    Ogre::Vector2          mouseDelta;     // its latest mouse motion of the step
    HudLine                statusLine;     // "Vorlan/Hud/Ghost"
};

#endif
