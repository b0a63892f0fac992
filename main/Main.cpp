#include "FlightFile.h"
#include "VorlanApplication.h"
#include "GuardedFiles.h"
#include "platform/Platform.h"

#include <OIS.h>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

namespace
{
    const char* const errorCaption = "An exception has occured!";

    // Memory set aside at the start and given back before the error box is
    // shown: after the program ran out of memory the box needs some to open.
    const size_t RESERVE_FOR_THE_BOX = 64u << 20;

    // Shows what went wrong and gives the exit code of a failed run. When
    // the cause (the text without the engine's source file and line) names
    // no file, the box names the file read last. The input devices are
    // released first: while they hold the keyboard and the pointer, the
    // box would take neither a key nor a click.
    int reportFailure(VorlanApplication& app, std::unique_ptr<char[]>& reserve, const std::string& text,
                      const std::string& cause, const std::string& detail = "")
    {
        reserve.reset();
        app.releaseInput();
        platform::showErrorBox(errorCaption, GuardedFiles::namingLastFile(text, cause) + detail);
        return 1;
    }
    int reportFailure(VorlanApplication& app, std::unique_ptr<char[]>& reserve, const std::string& text)
    {
        return reportFailure(app, reserve, text, text);
    }

    // The C++ name of an exception's type, as a reader knows it.
    std::string typeName(const std::exception& e)
    {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        std::string readable = status == 0 ? name : typeid(e).name();
        std::free(name);
        return readable;
    }

    // A standard exception's own text is often only its type's name.
    std::string describe(const std::exception& e)
    {
        const std::string type = typeName(e), what = e.what();
        if (what.empty() || what == type || what == typeid(e).name())
            return "The program stopped on an unexpected error (" + type + ").";
        return "The program stopped on an unexpected error: " + what + " (" + type + ").";
    }
}

int runDemo(const std::vector<std::string>& arguments)
{
    std::unique_ptr<char[]> reserve(new char[RESERVE_FOR_THE_BOX]);
    VorlanApplication app;
    if (arguments.size() > 1)
        return reportFailure(app, reserve, "Usage: VorlanDemo [FLIGHT_FILE]: the program flies, or replays one "
                                           "flight file (flight_1.flight, say).");
    try
    {
        app.readInstalledFilesFrom(platform::enterUserFolder());
        // A flight file is read whole before anything starts, so that a bad
        // one is refused at once.
        if (!arguments.empty())
            app.replayOnStart(FlightFile::read(arguments[0]), arguments[0]);
        app.go();
    }
    catch (const Ogre::Exception& e)
    {
        // The cause leads, in the program's words; the engine's own report
        // (its source file and line) follows as the detail.
        return reportFailure(app, reserve, e.getDescription(), e.getDescription(),
                             "\n\nThe engine's report: " + e.getFullDescription());
    }
    catch (const OIS::Exception& e)
    {
        return reportFailure(app, reserve, std::string("Input error: ") + e.eText);
    }
    catch (const std::bad_alloc&)
    {
        return reportFailure(app, reserve, "The program ran out of memory. A damaged file may ask for far more "
                                      "than the demo needs: the last files named in Ogre.log are the "
                                      "first to suspect; rebuilding writes the demo's media again.");
    }
    catch (const std::exception& e)
    {
        return reportFailure(app, reserve, describe(e));
    }
    catch (...)
    {
        return reportFailure(app, reserve, "An unknown error ended the program.");
    }
    return 0;
}
