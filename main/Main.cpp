#include "VorlanApplication.h"
#include "platform/Platform.h"

#include <OIS.h>

#include <exception>

namespace
{
    const char* const errorCaption = "An exception has occured!";

    // Shows what went wrong and gives the exit code of a failed run.
    int reportFailure(const std::string& text)
    {
        platform::showErrorBox(errorCaption, text);
        return 1;
    }
}

int runDemo()
{
    VorlanApplication app;
    try
    {
        app.go();
    }
    catch (const Ogre::Exception& e)
    {
        return reportFailure(e.getFullDescription());
    }
    catch (const OIS::Exception& e)
    {
        return reportFailure(std::string("Input error: ") + e.eText);
    }
    catch (const std::exception& e)
    {
        return reportFailure(e.what());
    }
    catch (...)
    {
        return reportFailure("An unknown error ended the program.");
    }
    return 0;
}
