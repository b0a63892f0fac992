#include "InputJournal.h"

#include <Ogre.h>

#include <dlfcn.h>
#include <stdexcept>

namespace
{
    std::vector<std::string> journal;
    OIS::ParamList parameters;

    // The input library's own definition of a function that this file
    // stands in front of.
    template <typename Function>
    Function library(const char* symbol)
    {
        void* address = dlsym(RTLD_NEXT, symbol);
        if (!address)
            throw std::runtime_error(std::string("input library lacks ") + symbol);
        return reinterpret_cast<Function>(address);
    }

    std::string deviceName(OIS::Type type)
    {
        switch (type)
        {
        case OIS::OISKeyboard: return "keyboard";
        case OIS::OISMouse:    return "mouse";
        case OIS::OISJoyStick: return "joystick";
        default:               return "device";
        }
    }

    class LogFollower : public Ogre::LogListener
    {
    public:
        void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool,
                           const Ogre::String&, bool&) override
        {
            if (message.find("OIS") != Ogre::String::npos)
                journal.push_back("log " + message);
        }
    };
    LogFollower logFollower;
}

std::vector<std::string>& InputJournal::entries() { return journal; }
void InputJournal::clear() { journal.clear(); }
const OIS::ParamList& InputJournal::lastParameters() { return parameters; }

void InputJournal::followEngineLog()
{
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&logFollower);
}

namespace OIS
{
    InputManager* InputManager::createInputSystem(ParamList& paramList)
    {
        static auto real = library<InputManager* (*)(ParamList&)>(
            "_ZN3OIS12InputManager17createInputSystemERSt8multimapINSt7__cxx1112basic_stringIcSt11char_"
            "traitsIcESaIcEEES7_St4lessIS7_ESaISt4pairIKS7_S7_EEE");
        journal.push_back("create input system");
        parameters = paramList;
        return real(paramList);
    }

    Object* InputManager::createInputObject(Type iType, bool bufferMode, const std::string& vendor)
    {
        static auto real = library<Object* (*)(InputManager*, Type, bool, const std::string&)>(
            "_ZN3OIS12InputManager17createInputObjectENS_4TypeEbRKNSt7__cxx1112basic_stringIcSt11char_"
            "traitsIcESaIcEEE");
        try
        {
            Object* device = real(this, iType, bufferMode, vendor);
            journal.push_back("open " + deviceName(iType));
            return device;
        }
        catch (...)
        {
            journal.push_back("no " + deviceName(iType));
            throw;
        }
    }

    void InputManager::destroyInputObject(Object* obj)
    {
        static auto real = library<void (*)(InputManager*, Object*)>(
            "_ZN3OIS12InputManager18destroyInputObjectEPNS_6ObjectE");
        journal.push_back("release " + deviceName(obj->type()));
        real(this, obj);
    }

    void InputManager::destroyInputSystem(InputManager* manager)
    {
        static auto real = library<void (*)(InputManager*)>("_ZN3OIS12InputManager18destroyInputSystemEPS0_");
        journal.push_back("destroy input system");
        real(manager);
    }
}
