/*
 * Plays the jet's loop through OpenAL. startLoop opens the default device, makes a context current
 * on it, loads the recording into one buffer and starts one looping source at zero gain. setLoop
 * then moves the source and the listener and sets pitch and gain each time it is called, and
 * stopLoop frees the source, the buffer, the context and the device in that order. The Loop
 * carries those four handles between the calls, and a null Loop, returned when no device plays,
 * makes setLoop and stopLoop do nothing.
 */
#include "SoundDevice.h"

#include <al.h>
#include <alc.h>

namespace
{
    // Within this distance the sound is heard at its full gain; the chase
    // camera trails the ship by about 75 units.
    const ALfloat FULL_GAIN_DISTANCE = 150;
}

namespace sound
{
    // Owns the device, the context and the two names made on it; stopLoop frees them all.
    class Loop
    {
    public:
        ALCdevice*   device  = nullptr;
        ALCcontext*  context = nullptr;
        ALuint       buffer  = 0;
        ALuint       source  = 0;
    };

    Loop* startLoop(const Recording& recording, std::vector<Ogre::String>& logLines)
    {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device)
        {
            logLines.push_back("Sound: no sound device could be opened; the jet is silent");
            return nullptr;
        }
        ALCcontext* context = alcCreateContext(device, nullptr);
        // A context that was made but could not be made current is destroyed before the device
        // closes, so a failed start leaves nothing open.
        if (!context || !alcMakeContextCurrent(context))
        {
            if (context)
                alcDestroyContext(context);
            alcCloseDevice(device);
            logLines.push_back("Sound: the sound device would not play; the jet is silent");
            return nullptr;
        }

        Loop* loop = new Loop;
        loop->device = device;
        loop->context = context;
        // Any channel count other than 1 is taken as stereo, and any bit depth other than 8 as 16.
        const bool mono = recording.channels == 1, eightBits = recording.bitsPerSample == 8;
        const ALenum format = mono ? (eightBits ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                   : (eightBits ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        // Clears any earlier error, so the check after play sees only the calls from here on.
        alGetError();
        alGenBuffers(1, &loop->buffer);
        alBufferData(loop->buffer, format, recording.samples.data(),
                     static_cast<ALsizei>(recording.samples.size()), recording.sampleRate);
        alGenSources(1, &loop->source);
        alSourcei(loop->source, AL_BUFFER, static_cast<ALint>(loop->buffer));
        alSourcei(loop->source, AL_LOOPING, AL_TRUE);
        alSourcef(loop->source, AL_REFERENCE_DISTANCE, FULL_GAIN_DISTANCE);
        // Silent until the first setLoop, which sets the gain along with pitch and position.
        alSourcef(loop->source, AL_GAIN, 0);
        alSourcePlay(loop->source);
        // The loop is still returned on an error: setLoop and stopLoop go on with whatever names
        // were made.
        if (alGetError() != AL_NO_ERROR)
            logLines.push_back("Sound: the device refused the jet's sound; it may stay silent");
        logLines.push_back(Ogre::String("Sound: the jet plays on \"") + alcGetString(device, ALC_DEVICE_SPECIFIER) + "\"");
        return loop;
    }

    void setLoop(Loop* loop, Ogre::Real pitch, Ogre::Real gain, const Ogre::Vector3& at,
                 const Ogre::Vector3& ear, const Ogre::Vector3& earFront, const Ogre::Vector3& earUp)
    {
        if (!loop)
            return;
        alSourcef(loop->source, AL_PITCH, pitch);
        alSourcef(loop->source, AL_GAIN, gain);
        alSource3f(loop->source, AL_POSITION, at.x, at.y, at.z);
        // OpenAL takes the facing and up vectors together as six floats, the front first.
        const ALfloat orientation[] = {earFront.x, earFront.y, earFront.z, earUp.x, earUp.y, earUp.z};
        alListener3f(AL_POSITION, ear.x, ear.y, ear.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void stopLoop(Loop* loop)
    {
        if (!loop)
            return;
        alSourceStop(loop->source);
        alDeleteSources(1, &loop->source);
        alDeleteBuffers(1, &loop->buffer);
        // The context stops being current before it is destroyed, and only then is its device
        // closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(loop->context);
        alcCloseDevice(loop->device);
        delete loop;
    }
}
