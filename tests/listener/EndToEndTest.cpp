// A whole program with the default frame listener, flown with real X input
// (xdotool) in its real window.

#include "ExampleApplication.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
    std::string output(const std::string& command)
    {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            pclose(pipe);
        }
        return text;
    }

    int run(const std::string& command)
    {
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    template <typename Condition>
    bool waitFor(Condition condition, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!condition())
        {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    std::string contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The program under test, started in the current folder with its
    // standard output going to a file; killed if the test leaves early.
    class Program
    {
    public:
        Program(const std::string& path, const std::string& outputFile)
        {
            pid = fork();
            if (pid == 0)
            {
                int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
                execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        ~Program()
        {
            if (pid > 0 && !finished)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }

        bool running()
        {
            if (!finished && waitpid(pid, &status, WNOHANG) == pid)
                finished = true;
            return !finished;
        }

        // The exit code, or -1 when it has not ended within the limit.
        int exitCode(std::chrono::seconds limit)
        {
            waitFor([&] { return !running(); }, limit);
            return finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }

    private:
        pid_t pid = -1;
        bool finished = false;
        int status = 0;
    };

    // Mean brightness of an image, 0 (black) to 1 (white).
    double meanBrightness(const std::string& image)
    {
        return std::atof(output("convert '" + image + "' -colorspace Gray -format '%[fx:mean]' info:").c_str());
    }
}

TEST(FreeLookProgram, FliesWithRealKeyboardAndMouseAndQuitsOnEscape)
{
    TestWorkspace workspace("listener-free-look");
    // A statistics overlay of the test's own, with its font.
    workspace.write("resources.cfg", "[ListenerTest]\n"
                                     "FileSystem=" VORLAN_SOURCE_DIR "/tests/listener/fixtures\n"
                                     "FileSystem=/usr/share/fonts/truetype/dejavu\n");
    Program program(FREE_LOOK_APP, workspace.file("program.out"));

    // Ready once start-up is over and the listener has opened the input devices.
    const bool ready = waitFor([&] {
        return !program.running() ||
               workspace.read("Ogre.log").find(ExampleApplication::READY_LINE) != std::string::npos;
    }, std::chrono::seconds(60));
    ASSERT_TRUE(ready && program.running()) << workspace.read("program.out");
    std::istringstream windows(output("xdotool search --name '^OGRE Render Window$'"));
    std::string window;
    std::getline(windows, window);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Look right with the mouse, then fly ahead with W held for a second.
    EXPECT_EQ(run("xdotool mousemove_relative -- 100 0"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(run("xdotool keydown --window " + window + " w"), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(run("xdotool keyup --window " + window + " w"), 0);

    // Print (the system request key) saves what the window shows.
    EXPECT_EQ(run("xdotool keydown --window " + window + " Print"), 0);
    const bool saved = waitFor([&] { return fs::exists(workspace.file("screenshot_1.png")); }, std::chrono::seconds(10));
    run("xdotool keyup --window " + window + " Print");
    ASSERT_TRUE(saved);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(contents(workspace.file("screenshot_1.png")).find("PNG"), 1u);
    EXPECT_GT(meanBrightness(workspace.file("screenshot_1.png")), 0.1);

    EXPECT_EQ(run("xdotool keydown --window " + window + " Escape"), 0);
    EXPECT_EQ(program.exitCode(std::chrono::seconds(30)), 0) << workspace.read("program.out");
    // A key left down keeps repeating into whatever window comes next.
    run("xdotool keyup Escape");

    // Where the camera ended: it started at z 500 looking along -z.
    float x = 0, y = 0, z = 0, yaw = 0;
    const std::string report = workspace.read("program.out");
    const size_t at = report.find("camera position ");
    ASSERT_NE(at, std::string::npos) << report;
    std::sscanf(report.c_str() + at, "camera position %f %f %f\ncamera yaw %f", &x, &y, &z, &yaw);
    EXPECT_LT(yaw, -1) << "the mouse turned the camera right";
    EXPECT_LT(z, 450) << "W flew the camera ahead";
    EXPECT_GT(x, 5) << "ahead lies to the right after the turn";
    EXPECT_FLOAT_EQ(y, 0);
}
