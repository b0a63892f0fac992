/*
 * Runs one shared test application as a GoogleTest environment, publishing it through file-level
 * pointers only while it is up.
 */
#include "TestEngine.h"

#include <stdexcept>

namespace
{
    // Set together only after setup succeeds and cleared together in TearDown, so app() throws
    // outside that window.
    TestEngine* runningEngine = nullptr;
    TestApplication* runningApplication = nullptr;
    TestWorkspace* runningWorkspace = nullptr;
}

TestApplication& TestEngine::app()
{
    if (!runningApplication)
        throw std::logic_error("the test engine is not running");
    return *runningApplication;
}

TestWorkspace& TestEngine::workspace()
{
    if (!runningWorkspace)
        throw std::logic_error("the test engine is not running");
    return *runningWorkspace;
}

TestEngine::TestEngine(std::string workspaceName, std::optional<std::string> resourcesCfg)
    : workspaceName(std::move(workspaceName)), resourcesCfg(std::move(resourcesCfg))
{
}

std::unique_ptr<TestApplication> TestEngine::makeApplication()
{
    auto blank = std::make_unique<TestApplication>();
    // A do-nothing maker still counts as set, so createFrameListener skips the framework's default
    // listener.
    blank->listenerMaker = [](TestApplication&) {};
    return blank;
}

void TestEngine::SetUp()
{
    if (runningEngine)
        throw std::logic_error("one test engine per program: the root is a singleton");
    folder = std::make_unique<TestWorkspace>(workspaceName);
    if (resourcesCfg)
        folder->write("resources.cfg", *resourcesCfg);
    application = makeApplication();
    // On failure the assertion returns from SetUp before the pointers are set.
    ASSERT_TRUE(application->setup()) << "the test application did not start";
    runningEngine = this;
    runningApplication = application.get();
    runningWorkspace = folder.get();
    started();
}

void TestEngine::TearDown()
{
    if (runningEngine == this)
        stopping();
    runningEngine = nullptr;
    runningApplication = nullptr;
    runningWorkspace = nullptr;
    // The application goes before the workspace, whose destructor moves the process back out of
    // the folder.
    application.reset();
    folder.reset();
}
