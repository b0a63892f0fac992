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
    const char* const GHOST_OPTION = "--ghost";

    // Memory set aside at the start and given back before the error box is
    // shown: after the program ran out of memory the box needs some to open.
    const size_t RESERVE_FOR_THE_BOX = 64u << 20;

    std::unique_ptr<char[]> reserve;
    // The application runDemo runs. In a browser its render loop goes on
    // after start-up has returned to the page, and an error there is
    // reported here too.
    VorlanApplication* running = nullptr;

    // Shows what went wrong and gives the exit code of a failed run. When
    // the cause (the text without the engine's source file and line) names
    // no file, the box names the file read last. The input devices are
    // released first: while they hold the keyboard and the pointer, the
    // box would take neither a key nor a click.
    int reportFailure(const std::string& text, const std::string& cause, const std::string& detail = "")
    {
        reserve.reset();
        if (running)
            running->releaseInput();
        platform::showErrorBox(errorCaption, GuardedFiles::namingLastFile(text, cause) + detail);
        return 1;
    }
    int reportFailure(const std::string& text)
    {
        return reportFailure(text, text);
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
    reserve.reset(new char[RESERVE_FOR_THE_BOX]);
    // On the heap: in a browser the render loop goes on after this has
    // returned to the page (its stack given back), with the application it
    // renders.
    std::unique_ptr<VorlanApplication> app(new VorlanApplication());
    running = app.get();
    struct Forget { ~Forget() { running = nullptr; } } forgetOnReturn;
    // A flight file to replay, a flight file to race: either, both or none.
    std::string replayFile, ghostFile;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const bool ghost = arguments[i] == GHOST_OPTION;
        if (ghost)
            ++i;
        std::string& file = ghost ? ghostFile : replayFile;
        if (i == arguments.size() || arguments[i].empty() || !file.empty())
            return reportFailure("Usage: VorlanDemo [FLIGHT_FILE] [--ghost FLIGHT_FILE]: the program flies, or "
                                 "replays one flight file (flight_1.flight, say); --ghost races one, its ship "
                                 "flying beside yours.");
        file = arguments[i];
    }
    try
    {
        app->readInstalledFilesFrom(platform::enterUserFolder());
        // Flight files are read whole before anything starts, so that a bad
        // one is refused at once.
        if (!replayFile.empty())
            app->replay(FlightFile::read(replayFile), replayFile);
        if (!ghostFile.empty())
            app->race(FlightFile::read(ghostFile), ghostFile);
        app->go();
    }
    catch (...)
    {
        return reportFailure(std::current_exception());
    }
    return 0;
}

bool replayFlight(const std::string& fileName)
{
    if (!running)
        return true;
    try
    {
        running->replay(FlightFile::read(fileName), fileName);
        return true;
    }
    catch (...)
    {
        reportFailure(std::current_exception());
        return false;
    }
}

int reportFailure(std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Ogre::Exception& e)
    {
        // The cause leads, in the program's words; the engine's own report
        // (its source file and line) follows as the detail.
        return reportFailure(e.getDescription(), e.getDescription(),
                             "\n\nThe engine's report: " + e.getFullDescription());
    }
    catch (const OIS::Exception& e)
    {
        return reportFailure(std::string("Input error: ") + e.eText);
    }
    catch (const std::bad_alloc&)
    {
        return reportFailure("The program ran out of memory. A damaged file may ask for far more "
                             "than the demo needs: the last files named in Ogre.log are the "
                             "first to suspect; rebuilding writes the demo's media again.");
    }
    catch (const std::exception& e)
    {
        return reportFailure(describe(e));
    }
    catch (...)
    {
        return reportFailure("An unknown error ended the program.");
    }
}
