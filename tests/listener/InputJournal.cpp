#include "InputJournal.h"

#include <Ogre.h>

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace
{
    std::vector<std::string> journal;
    OIS::ParamList parameters;

    // The input library's own definition of a function that this file
    // stands in front of, found under the symbol name the compiler gave the
    // stand-in: no compiler's name mangling is written down here. The test
    // program exports its symbols (ENABLE_EXPORTS), so that dladdr can name
    // the stand-in, and RTLD_NEXT passes over it to the library.
    template <typename Function>
    Function library(const void* standIn)
    {
        Dl_info info{};
        if (!dladdr(standIn, &info) || !info.dli_sname)
            throw std::runtime_error("a stand-in for the input library has no exported name");
        void* address = dlsym(RTLD_NEXT, info.dli_sname);
        if (!address)
            throw std::runtime_error(std::string("the input library lacks ") + info.dli_sname);
        return reinterpret_cast<Function>(address);
    }

    // The code address of a non-virtual member function: under the Itanium
    // C++ ABI of Linux compilers, the first word of its member pointer.
    template <typename Member>
    const void* codeOf(Member member)
    {
        static_assert(sizeof(member) >= sizeof(void*), "a member pointer holds a code address");
        const void* address = nullptr;
        std::memcpy(&address, &member, sizeof address);
        return address;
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
        InputManager* (*standIn)(ParamList&) = &InputManager::createInputSystem;
        static auto real = library<InputManager* (*)(ParamList&)>(reinterpret_cast<const void*>(standIn));
        journal.push_back("create input system");
        parameters = paramList;
        return real(paramList);
    }

    Object* InputManager::createInputObject(Type iType, bool bufferMode, const std::string& vendor)
    {
        static auto real = library<Object* (*)(InputManager*, Type, bool, const std::string&)>(
            codeOf(&InputManager::createInputObject));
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
        static auto real = library<void (*)(InputManager*, Object*)>(codeOf(&InputManager::destroyInputObject));
        journal.push_back("release " + deviceName(obj->type()));
        real(this, obj);
    }

    void InputManager::destroyInputSystem(InputManager* manager)
    {
        static auto real = library<void (*)(InputManager*)>(reinterpret_cast<const void*>(&InputManager::destroyInputSystem));
        journal.push_back("destroy input system");
        real(manager);
    }
}
