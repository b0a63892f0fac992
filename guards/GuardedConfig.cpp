/*
 * Reads plugins.cfg and resources.cfg line by line into settings that keep their section and line
 * number, and checks them before the engine acts on them. settingsOf is the one parser:
 * loadPlugins takes the folder and the Plugin lines from it and loads each library itself,
 * refusing a duplicate or a library without dllStartPlugin before the root is given its path,
 * while resourceLocationsOf sorts the settings into the engine's order and marks each location
 * with its problem. Both use the engine's singletons, so a root must exist before either is
 * called.
 */
#include "GuardedConfig.h"

#include "GuardedFiles.h"

#include <OgreArchiveManager.h>
#include <OgreDynLib.h>
#include <OgreDynLibManager.h>
#include <OgreException.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace
{
const char* const CONFIG_SOURCE = "GuardedConfig";
// The first tab, colon or equals sign ends the key, and the value starts after the whole run of
// them: "a::b" gives key "a", value "b", while "FileSystem=C:/x" keeps "C:/x" whole.
const char* const SEPARATORS = "\t:=";
// Caps a value shown in a message at 200 characters.
const size_t LONGEST_QUOTED = 200;

Ogre::String trimmed(const Ogre::String& text)
{
    Ogre::String copy = text;
    Ogre::StringUtil::trim(copy);
    return copy;
}

// The archive types the engine reads, by the factories it has; the
// manager offers no public way to list them.
const std::map<Ogre::String, Ogre::ArchiveFactory*>& archiveFactories()
{
    struct Factories : Ogre::ArchiveManager
    {
        static const std::map<Ogre::String, Ogre::ArchiveFactory*>& of(Ogre::ArchiveManager& manager)
        {
            // A pointer to the member, named through the derived class, is a pointer to
            // ArchiveManager's protected member and applies to any manager object.
            return manager.*(&Factories::mArchFactories);
        }
    };
    return Factories::of(Ogre::ArchiveManager::getSingleton());
}

// The same file by another spelling ("media/sky", "media/./sky/") is the
// same location.
Ogre::String sameFile(const Ogre::String& path)
{
    std::error_code error;
    // The part of the path that exists is resolved, links and all; the rest is normalised as
    // written. A failure falls back to normalising the text alone.
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal().generic_string() : canonical.generic_string();
}
}

std::vector<GuardedConfig::Setting> GuardedConfig::settingsOf(const Ogre::String& path)
{
    std::vector<Setting> settings;
    std::ifstream file(path, std::ios::binary);
    Ogre::String section, text;
    // The counter advances on every line, skipped ones too, so numbers match the file; a file that
    // cannot be opened ends the loop at once.
    for (unsigned line = 1; std::getline(file, text); ++line)
    {
        text = trimmed(text);
        if (text.empty() || text[0] == '#' || text[0] == '@')
            continue;
        if (text.front() == '[' && text.back() == ']')
        {
            // "[Group]" gives "Group" and "[]" an empty section; the name inside is not trimmed.
            section = text.substr(1, text.size() - 2);
            continue;
        }
        const size_t end = text.find_first_of(SEPARATORS);
        if (end == Ogre::String::npos)
            continue;   // the engine skips a line without a value too
        const size_t value = text.find_first_not_of(SEPARATORS, end);
        // "Plugin=" has nothing after its separator and gets an empty value.
        settings.push_back({section, trimmed(text.substr(0, end)),
                            value == Ogre::String::npos ? "" : trimmed(text.substr(value)), line});
    }
    return settings;
}

Ogre::String GuardedConfig::where(const Ogre::String& path, const Setting& setting)
{
    return path + " line " + std::to_string(setting.line) + ": " + GuardedFiles::quoted(setting.key) + "=" +
           GuardedFiles::quoted(setting.value, LONGEST_QUOTED);
}

void GuardedConfig::loadPlugins(Ogre::Root& root, const Ogre::String& path)
{
    const std::vector<Setting> settings = settingsOf(path);
    Ogre::String folder;
    // The last PluginFolder anywhere in the file wins, even one written after the Plugin lines.
    for (const Setting& setting : settings)
        if (setting.key == "PluginFolder")
            folder = setting.value;
    // An empty folder leaves the plug-in names as written; any other gets one separator: "lib"
    // becomes "lib/".
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';

    std::map<Ogre::String, unsigned> listed;   // plug-in, line
    for (const Setting& setting : settings)
    {
        if (setting.key != "Plugin")
            continue;
        // Duplicates are by exact text, so "x" and "./x" both load.
        const auto earlier = listed.emplace(setting.value, setting.line);
        if (!earlier.second)
            OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                        where(path, setting) + ": the plug-in is listed twice, first on line " +
                            std::to_string(earlier.first->second),
                        CONFIG_SOURCE);
        // A library without the entry every plug-in has is let go before
        // the root takes it: the root would call its missing exit entry
        // when it shuts down.
        Ogre::DynLib* library = nullptr;
        try
        {
            library = Ogre::DynLibManager::getSingleton().load(folder + setting.value);
        }
        catch (const Ogre::Exception& e)
        {
            // The engine's own reason is kept, quoted and capped, after the file and line.
            OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND,
                        where(path, setting) + ": the plug-in cannot be loaded (" +
                            GuardedFiles::quoted(e.getDescription(), LONGEST_QUOTED) + ")",
                        CONFIG_SOURCE);
        }
        if (!library->getSymbol("dllStartPlugin"))
        {
            Ogre::DynLibManager::getSingleton().unload(library);
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        where(path, setting) + ": the library is no engine plug-in (it has no dllStartPlugin)",
                        CONFIG_SOURCE);
        }
        // Plug-ins load in the file's order; a failing line stops the loop with those above it
        // already loaded.
        root.loadPlugin(folder + setting.value);
    }
}

std::vector<GuardedConfig::Location> GuardedConfig::resourceLocationsOf(const Ogre::String& path,
                                                                        const Ogre::String& base)
{
    // Needed because settingsOf turns a missing file into no settings.
    if (!std::ifstream(path))
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, path + " cannot be read", CONFIG_SOURCE);
    // In the engine's order: groups by name, and in a group the types
    // bytewise, each type's locations as the file lists them.
    std::vector<Setting> settings = settingsOf(path);
    // The stable sort keeps the file's order among equal group and type: [B] FileSystem=a, [A]
    // Zip=z, [A] FileSystem=b becomes A FileSystem=b, A Zip=z, B FileSystem=a.
    std::stable_sort(settings.begin(), settings.end(), [](const Setting& a, const Setting& b) {
        return std::tie(a.section, a.key) < std::tie(b.section, b.key);
    });

    const auto& factories = archiveFactories();
    Ogre::String types;
    // The map is ordered by name, so the list of types comes out sorted.
    for (const auto& factory : factories)
        types += (types.empty() ? "" : ", ") + factory.first;
    std::vector<Location> locations;
    std::map<std::pair<Ogre::String, Ogre::String>, unsigned> listed;   // group and location, line
    for (const Setting& setting : settings)
    {
        // Plain concatenation: `base` must end in its own separator. An empty value is relative
        // and gives `base` itself.
        const Ogre::String location = fs::path(setting.value).is_relative() ? base + setting.value : setting.value;
        Ogre::String problem;
        // The type is no part of the key, and the slot is taken before the type is checked: a
        // folder with an unknown type still makes a later listing of it in the group a duplicate.
        const auto earlier = listed.emplace(std::make_pair(setting.section, sameFile(location)), setting.line);
        if (!factories.count(setting.key))
            problem = "there is no archive type " + GuardedFiles::quoted(setting.key) + " (the types are " + types + ")";
        else if (!earlier.second)
            problem = "the location is listed twice in group " + GuardedFiles::quoted(setting.section) +
                      ", first on line " + std::to_string(earlier.first->second) + " (its scripts would be read twice)";
        // Every setting gives a location, problem or not, so the caller can refuse at the right
        // line.
        locations.push_back({setting, location, problem});
    }
    return locations;
}
