#ifndef INPUT_JOURNAL_H
#define INPUT_JOURNAL_H

#include <OIS.h>

#include <string>
#include <vector>

// What the program asked of the input library, in order, next to the
// engine log lines about it. Linking InputJournal.cpp into a test places
// recorders in front of the library's input-system and device calls
// (they pass every call on unchanged).
namespace InputJournal
{
    // Entries: "log <line>", "create input system", "open keyboard",
    // "open mouse", "no joystick", "open joystick", "release mouse",
    // "release keyboard", "release joystick", "destroy input system".
    std::vector<std::string>& entries();
    void clear();

    // The parameter list of the latest input system created.
    const OIS::ParamList& lastParameters();

    // Starts recording the engine log lines that mention the input system.
    void followEngineLog();
}

#endif
