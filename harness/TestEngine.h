#ifndef TEST_ENGINE_H
#define TEST_ENGINE_H

#include "TestApplication.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

// One engine for a whole test program, as a GoogleTest environment: the
// root is a singleton and a window takes long to open, so every test of the
// program shares one running application in one workspace. A test program
// registers its engine once, at namespace scope:
//
//   const auto engine = TestEngine::add<FlightEngine>();
//
// and its tests reach it through TestEngine::app() and workspace().
class TestEngine : public ::testing::Environment
{
public:
    template <class Engine = TestEngine, class... Arguments>
    static Engine* add(Arguments&&... arguments)
    {
        return static_cast<Engine*>(
            ::testing::AddGlobalTestEnvironment(new Engine(std::forward<Arguments>(arguments)...)));
    }

    static TestApplication& app();                // the running application; throws when none
    static TestWorkspace&   workspace();          // the folder it runs in

    // The workspace's resources.cfg is replaced by the given text, or kept
    // as the run directory has it when there is none.
    explicit TestEngine(std::string workspaceName, std::optional<std::string> resourcesCfg = std::nullopt);

    void SetUp() override;
    void TearDown() override;

protected:
    // The application to run; by default the framework's shell with an
    // empty scene and no frame listener.
    virtual std::unique_ptr<TestApplication> makeApplication();
    virtual void started() {}                     // after the application's setup
    virtual void stopping() {}                    // before the application goes

private:
    std::string                       workspaceName;
    std::optional<std::string>        resourcesCfg;
    std::unique_ptr<TestWorkspace>    folder;
    std::unique_ptr<TestApplication>  application;
};

// A row of a table of test cases; GoogleTest shows it by its name.
struct NamedCase
{
    const char* name;
};
inline std::ostream& operator<<(std::ostream& out, const NamedCase& testCase) { return out << testCase.name; }

// Names the instances of a table-driven test after their rows.
struct CaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const { return info.param.name; }
};

#endif
