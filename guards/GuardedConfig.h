#ifndef GUARDED_CONFIG_H
#define GUARDED_CONFIG_H

#include <OgreString.h>

#include <vector>

namespace Ogre { class Root; }

// The configuration files the program reads line by line, plugins.cfg and
// resources.cfg, read here with each setting's line, so that a setting the
// engine cannot use is named by its file and line, and one the engine
// would take without a word (a folder listed twice) is refused.
namespace GuardedConfig
{
    // One "key=value" line (or "key:value", "key<tab>value"), trimmed.
    struct Setting
    {
        Ogre::String  section;   // the "[name]" above it, or empty
        Ogre::String  key;
        Ogre::String  value;
        unsigned      line;      // from 1
    };

    // Every setting of `path`, in order; comments ('#' or '@' first) and
    // blank lines left out. A missing file gives none.
    std::vector<Setting> settingsOf(const Ogre::String& path);

    // "plugins.cfg line 7: Plugin=x": where a setting came from, for messages.
    Ogre::String where(const Ogre::String& path, const Setting& setting);

    // Loads the plug-ins `path` lists ("Plugin=", after the "PluginFolder="
    // given, if any), each as the engine would. A plug-in that cannot be
    // loaded (a missing library, one that is no engine plug-in, a program)
    // or one listed twice fails with the file and line.
    void loadPlugins(Ogre::Root& root, const Ogre::String& path);

    // The resource locations of `path` ("Type=folder" under "[Group]"), in
    // the order the engine's own reader gives them: groups by name, types
    // bytewise, each type's folders in the file's order. A type no archive
    // factory reads, and a location listed twice in a group (its scripts
    // would be read twice), come with the problem, for the caller to
    // refuse when it comes to that line. Fails when `path` cannot be read.
    // Locations are relative to `base`.
    struct Location
    {
        Setting       setting;   // as written
        Ogre::String  path;      // relative ones put after `base`
        Ogre::String  problem;   // why it cannot be added, or empty
    };
    std::vector<Location> resourceLocationsOf(const Ogre::String& path, const Ogre::String& base);
}

#endif
