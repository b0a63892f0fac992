#ifndef JET_SOUND_H
#define JET_SOUND_H

#include "sound/SoundDevice.h"

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <future>
#include <vector>

// The jet's sound: a looping recording at the ship, heard from the camera.
// At rest it hums low and soft; while the ship is driven it rises in pitch
// and loudness over half a second and falls back as smoothly after. M mutes
// it. Without a sound device the demo flies silent, said once in the log.
// The device is opened on a thread of its own, so the start-up does not wait
// for it; the first frames are silent.
class JetSound
{
public:
    // Reads the named file of the resource group (a bad one fails with an
    // engine exception naming it), then starts opening the device.
    JetSound(const Ogre::String& fileName, const Ogre::String& group);
    ~JetSound();                              // waits for the device if it is still opening

    // Moves the level towards full while `driven`, towards rest otherwise,
    // by `seconds`; puts the sound at the ship and the ear at the camera.
    // Starts the loop, idle, once the device has opened.
    void update(Ogre::Real seconds, bool driven, const Ogre::Vector3& shipPosition,
                const Ogre::Vector3& earPosition, const Ogre::Quaternion& earOrientation);

    void        toggleMute();                 // M
    void        setLevel(Ogre::Real level);   // 0 to 1: a replay starts where its recording did
    bool        isMuted() const;
    bool        isAudible() const;            // a device plays it (not while it opens)
    Ogre::Real  level() const;                // 0 at rest, 1 at full thrust
    Ogre::Real  pitch() const;                // as it plays now, 1 as recorded
    Ogre::Real  gain() const;                 // as it plays now, 0 when muted

    // The samples of a RIFF WAVE file; fails with an engine exception that
    // names `fileName` when they are no PCM sound that can be played.
    static sound::Recording parseWave(const std::vector<std::uint8_t>& bytes, const Ogre::String& fileName);

private:
    // What the thread opening the device hands over.
    struct OpenedDevice
    {
        sound::Loop*               loop;       // null when silent
        std::vector<Ogre::String>  logLines;   // for the engine's log, which has no lock: written on the engine's thread
    };
    void takeOpenedDevice();                   // waits for the thread, logs what it said

    std::future<OpenedDevice>  opening;        // the device being opened; invalid once taken
    sound::Loop*               loop;           // null when silent or still opening
    Ogre::Real                 currentLevel;
    bool                       muted;
};

#endif
