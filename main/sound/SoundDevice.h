#ifndef SOUND_DEVICE_H
#define SOUND_DEVICE_H

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

// The sound card, as the jet's sound uses it: one recording played in a
// loop at a point, heard from another, through OpenAL (SoundOpenAL.cpp).
namespace sound
{
    // Samples as a WAVE file holds them: PCM, 8 or 16 bits, 1 or 2 channels.
    struct Recording
    {
        int                         channels;       // 1 (mono, placed in space) or 2
        int                         bitsPerSample;  // 8 or 16
        int                         sampleRate;     // samples a second
        std::vector<std::uint8_t>   samples;        // as in the file
    };

    class Loop;

    // Opens the default device and starts the recording in a loop, silent
    // until set. Null when no device plays. It touches nothing of the
    // engine, so it may run on a thread of its own: what the log should say
    // about the device (one line when there is none) goes to `logLines`.
    Loop* startLoop(const Recording& recording, std::vector<Ogre::String>& logLines);

    // Pitch (1 as recorded), gain (0 silent, 1 as recorded), where the
    // sound is, and the ear: where it is, where it looks and which way is up.
    void setLoop(Loop* loop, Ogre::Real pitch, Ogre::Real gain, const Ogre::Vector3& at,
                 const Ogre::Vector3& ear, const Ogre::Vector3& earFront, const Ogre::Vector3& earUp);

    // Stops the loop and closes the device.
    void stopLoop(Loop* loop);
}

#endif
