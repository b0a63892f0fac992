/*
 * Builds a per-process working folder mirroring the run directory and makes it the current
 * directory for the workspace's lifetime.
 */
#include "TestWorkspace.h"

#include "platform/HostProcess.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TestWorkspace::TestWorkspace(const std::string& name)
{
    if (!fs::exists(fs::path(VORLAN_RUN_DIR) / "ogre.cfg"))
        throw std::runtime_error(std::string("no ogre.cfg in ") + VORLAN_RUN_DIR + ": build the project first");
    previousDir = fs::current_path().string();
    // Named after the test and the process id, e.g. "flight-4211", so runs in parallel get
    // separate folders.
    fs::path dir = fs::path(VORLAN_TEST_WORK_DIR) / (name + "-" + std::to_string(processId()));
    // Clears a folder left by an earlier process with the same id.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(VORLAN_RUN_DIR))
    {
        const std::string leaf = entry.path().filename().string();
        // rfind at position 0 tests for the prefix, so screenshot_1.png is skipped.
        if (leaf == "Ogre.log" || leaf.rfind("screenshot_", 0) == 0)
            continue;
        // A copy, so a write to ogre.cfg in the workspace leaves the run directory's file alone.
        if (leaf == "ogre.cfg")
            fs::copy_file(entry.path(), dir / leaf);
        else
            linkRunDirectoryEntry(entry.path(), dir / leaf);
    }
    folder = dir.string();
    fs::current_path(dir);
}

TestWorkspace::~TestWorkspace()
{
    fs::current_path(previousDir);
}

std::string TestWorkspace::file(const std::string& name) const
{
    return (fs::path(folder) / name).string();
}

void TestWorkspace::write(const std::string& name, const std::string& contents) const
{
    fs::remove(file(name));  // replaces a linked file instead of writing through the link
    std::ofstream out(file(name), std::ios::binary);
    out << contents;
}

std::string TestWorkspace::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
