#ifndef TEST_WORKSPACE_H
#define TEST_WORKSPACE_H

#include <string>

// A fresh working folder for one test or benchmark run, laid out like the
// run directory: the engine's and the demo's files are linked in, ogre.cfg
// is a copy, and the user's Ogre.log and screenshots stay out. The process
// works in it until the workspace goes away; the folder is kept for a look
// afterwards.
class TestWorkspace
{
public:
    explicit TestWorkspace(const std::string& name);
    ~TestWorkspace();

    const std::string& path() const { return folder; }  // absolute path of the folder
    std::string file(const std::string& name) const;     // absolute path of a file in it
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;     // empty when missing

private:
    std::string folder;      // the workspace
    std::string previousDir; // where the process worked before
};

#endif
