#include "SoundDevice.h"

// This build has no sound library: the demo flies silent.
namespace sound
{
    class Loop
    {
    };

    Loop* startLoop(const Recording&, std::vector<Ogre::String>& logLines)
    {
        logLines.push_back("Sound: this build plays no sound; the jet is silent");
        return nullptr;
    }

    void setLoop(Loop*, Ogre::Real, Ogre::Real, const Ogre::Vector3&, const Ogre::Vector3&,
                 const Ogre::Vector3&, const Ogre::Vector3&)
    {
    }

    void stopLoop(Loop*)
    {
    }
}
