#include "GuardedFiles.h"

#include "GuardedMeshes.h"
#include "GuardedScripts.h"
#include "InputLimits.h"

#include <OgreArchive.h>
#include <OgreArchiveFactory.h>
#include <OgreArchiveManager.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreResourceManager.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <memory>
#include <mutex>
#include <random>
#include <vector>
#include <iomanip>
#include <sstream>
#include <set>

namespace fs = std::filesystem;

namespace
{
const char* const FILES_SOURCE = "GuardedFiles";

// Whether a text names a file: a letter, digit, '_' or '-', a dot, and an
// extension of one letter and up to nine more letters or digits that ends
// the word. (A scan rather than a regular expression, which took half of
// this source's compile time.)
bool namesAFile(const std::string& text)
{
    const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isAlnum = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); };
    const size_t maxExtension = 10;
    for (size_t dot = 1; dot + 1 < text.size(); ++dot)
    {
        const char before = text[dot - 1];
        if (text[dot] != '.' || !(isAlnum(before) || before == '_' || before == '-') || !isAlpha(text[dot + 1]))
            continue;
        size_t end = dot + 1;
        while (end < text.size() && isAlnum(text[end]))
            ++end;
        if (end - (dot + 1) <= maxExtension && (end == text.size() || text[end] != '_'))
            return true;
    }
    return false;
}

thread_local Ogre::String lastOpened;   // see lastFileOpened
thread_local Ogre::String lastOpenedFor; // the resource it was opened for, described, or empty
std::mutex                lastOpenedAnywhere;   // guards lastOpenedByAny
Ogre::String              lastOpenedByAny;      // see lastFileOpenedByAnyThread

// The script the engine is reading, between the start and the end of its
// parse: an error inside it (a font, an emitter type or an element that
// does not exist) comes from the engine with no file named, often after
// other files were opened for the script's sake.
struct ScriptBeingRead
{
    Ogre::String name;   // as the resource group lists it
    Ogre::String path;   // as lastOpened names it, once opened
};
thread_local ScriptBeingRead scriptBeingRead;

class ScriptWatch : public Ogre::ResourceGroupListener
{
public:
    void scriptParseStarted(const Ogre::String& name, bool&) override { scriptBeingRead = {name, ""}; }
    void scriptParseEnded(const Ogre::String&, bool) override         { scriptBeingRead = {}; }
};

// The resource a file is opened for, when the engine opens one for a
// resource it loads: a font's source for the font, whose definition is in
// a script the message should name as well.
class ResourceWatch : public Ogre::ResourceLoadingListener
{
public:
    void resourceStreamOpened(const Ogre::String&, const Ogre::String&, Ogre::Resource* resource,
                              Ogre::DataStreamPtr&) override
    {
        lastOpenedFor.clear();
        if (!resource)
            return;
        lastOpenedFor = resource->getCreator()->getResourceType() + " " + GuardedFiles::quoted(resource->getName());
        if (!resource->getOrigin().empty())
            lastOpenedFor += " that " + GuardedFiles::locatedFile(resource->getOrigin()) + " defines";
    }
};

// Files the engine reads whole as text: its scripts, shaders and configuration.
const std::set<Ogre::String> TEXT_EXTENSIONS = {
    "cfg", "material", "program", "particle", "overlay", "fontdef", "compositor",
    "vert", "frag", "glsl", "glslang", "hlsl", "cg", "txt",
};

#ifndef O_BINARY
const int O_BINARY = 0;   // only Windows tells text from binary files
#endif

// Writes all of `content` to an open file and closes it; the reason of a
// failure, or 0. A write that makes no progress is a full disk.
int writeAndClose(int file, const Ogre::String& content)
{
    size_t written = 0;
    int reason = 0;
    while (written < content.size())
    {
        const auto wrote = ::write(file, content.data() + written, content.size() - written);
        if (wrote <= 0)
        {
            reason = wrote < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(wrote);
    }
    // The last of it may reach the disk only now, and may not fit.
    if (::close(file) != 0 && reason == 0)
        reason = errno;
    return reason;
}

// Creates a new file beside `path` under a name of its own ("path.new-"
// and random letters), for a file that is written whole before it takes
// its place: whatever an earlier run or anyone else left under any one
// name (a file, a link, a folder) is passed over, never written through.
// The open file, with its name in `name`; -1 with errno set when none
// could be made.
int createBeside(const Ogre::String& path, Ogre::String& name)
{
    const int ATTEMPTS = 64;
    const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ std::hash<const void*>()(&name)));
    static std::mutex randomLock;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt)
    {
        name = path + ".new-";
        {
            std::lock_guard<std::mutex> hold(randomLock);
            for (int i = 0; i < 6; ++i)
                name += LETTERS[random() % (sizeof LETTERS - 1)];
        }
        const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    errno = EEXIST;
    return -1;
}

const char* kindOf(fs::file_type type)
{
    switch (type)
    {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo:      return "a named pipe";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block:     return "a block device";
    case fs::file_type::socket:    return "a socket";
    default:                       return "not a regular file";
    }
}

// A size exactly, in bytes, and from a mebibyte on also in mebibytes to read
// at a glance: a file one byte over its limit shows as over it.
Ogre::String sizeInBytes(std::uintmax_t bytes)
{
    const std::uintmax_t MEBIBYTE = 1u << 20;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << bytes << " bytes";
    if (bytes >= MEBIBYTE)
        out << " (" << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / MEBIBYTE << " MiB)";
    return out.str();
}

// Reads an archive's entry whole, trusting its directory no further than
// the limit of its kind: a compressed entry can inflate to far more than
// its directory claims, and that is refused too.
Ogre::DataStreamPtr readWhole(const Ogre::String& archive, const Ogre::String& filename,
                              const Ogre::DataStreamPtr& entry, std::uintmax_t largest)
{
    const Ogre::String where = archive + ": " + filename;
    if (entry->size() > largest)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    where + " holds " + sizeInBytes(entry->size()) + ", more than the " + sizeInBytes(largest) +
                        " allowed for a file of its kind",
                    FILES_SOURCE);
    Ogre::MemoryDataStreamPtr copy(OGRE_NEW Ogre::MemoryDataStream(entry->getName(), entry->size(), true));
    const size_t held = entry->read(copy->getPtr(), entry->size());
    char beyond;
    if (held < entry->size() || entry->read(&beyond, 1) > 0)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    where + " does not hold the " + std::to_string(entry->size()) + " bytes its archive claims",
                    FILES_SOURCE);
    return copy;
}

// The files an archive holds, opened only as regular files within their
// limits (InputLimits.h); the engine's own archive of the same location
// does the rest inside. A folder is checked on the disk before a file is
// opened; a zip's entries from its directory, and while they inflate.
class GuardedArchive : public Ogre::Archive
{
public:
    GuardedArchive(Ogre::Archive* inner, Ogre::ArchiveFactory& factory)
        : Ogre::Archive(inner->getName(), inner->getType()), inner(inner), factory(factory)
    {
        mReadOnly = inner->isReadOnly();
    }
    ~GuardedArchive() override { factory.destroyInstance(inner); }

    Ogre::DataStreamPtr open(const Ogre::String& filename, bool readOnly) const override
    {
        const std::uintmax_t largest = GuardedFiles::largestFileNamed(filename);
        const bool folder = mType == FOLDER_TYPE;
        lastOpened = (fs::path(mName) / filename).generic_string();
        lastOpenedFor.clear();   // ResourceWatch notes it once the file is open
        {
            std::lock_guard<std::mutex> lock(lastOpenedAnywhere);
            lastOpenedByAny = lastOpened;
        }
        if (filename == scriptBeingRead.name)
            scriptBeingRead.path = lastOpened;
        if (folder)
        {
            const fs::path path = fs::path(filename).is_absolute() ? fs::path(filename) : fs::path(mName) / filename;
            GuardedFiles::requireRegularFile(path.string(), largest);
        }
        Ogre::DataStreamPtr file = inner->open(filename, readOnly);
        if (!file)
            return file;
        if (!folder || GuardedScripts::isScript(filename))
            file = readWhole(mName, filename, file, largest);
        if (GuardedScripts::isScript(filename))
        {
            GuardedScripts::requireShallowNesting(file->getName(), file->getAsString());
            file->seek(0);
        }
        if (Ogre::StringUtil::endsWith(filename, ".mesh"))
            GuardedMeshes::requireSoundMesh(*file);
        return file;
    }

    bool isCaseSensitive() const override { return inner->isCaseSensitive(); }
    void load() override                  { inner->load(); }
    void unload() override                { inner->unload(); }
    bool isReadOnly() const override      { return inner->isReadOnly(); }
    Ogre::DataStreamPtr create(const Ogre::String& filename) override { return inner->create(filename); }
    void remove(const Ogre::String& filename) override                { inner->remove(filename); }
    Ogre::StringVectorPtr list(bool recursive, bool dirs) const override
    {
        return inner->list(recursive, dirs);
    }
    Ogre::FileInfoListPtr listFileInfo(bool recursive, bool dirs) const override
    {
        return ours(inner->listFileInfo(recursive, dirs));
    }
    Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive, bool dirs) const override
    {
        return inner->find(pattern, recursive, dirs);
    }
    bool exists(const Ogre::String& filename) const override { return inner->exists(filename); }
    time_t getModifiedTime(const Ogre::String& filename) const override
    {
        return inner->getModifiedTime(filename);
    }
    Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive, bool dirs) const override
    {
        return ours(inner->findFileInfo(pattern, recursive, dirs));
    }

private:
    static constexpr const char* FOLDER_TYPE = "FileSystem";

    // Files found are opened through the archive they name: this one.
    Ogre::FileInfoListPtr ours(const Ogre::FileInfoListPtr& files) const
    {
        for (Ogre::FileInfo& file : *files)
            file.archive = this;
        return files;
    }

    Ogre::Archive*        inner;    // the engine's archive of the same location; owned
    Ogre::ArchiveFactory& factory;  // made it, and destroys it
};

// Takes the place of the engine's factory for one archive type.
class GuardedArchiveFactory : public Ogre::ArchiveFactory
{
public:
    explicit GuardedArchiveFactory(Ogre::ArchiveFactory& engineFactory) : engineFactory(&engineFactory) {}

    const Ogre::String& getType() const override { return engineFactory->getType(); }

    using Ogre::ArchiveFactory::createInstance;
    Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override
    {
        return OGRE_NEW GuardedArchive(engineFactory->createInstance(name, readOnly), *engineFactory);
    }
    void destroyInstance(Ogre::Archive* archive) override { OGRE_DELETE archive; }

private:
    Ogre::ArchiveFactory* engineFactory;  // the engine root's; outlives every archive it made
};
}

void GuardedFiles::requireRegularFile(const Ogre::String& path, std::uintmax_t largest)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A file that is not there, or whose name the system refuses, is the
    // reader's to report.
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none)
        return;
    if (status.type() != fs::file_type::regular)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    path + " is " + kindOf(status.type()) + ": only regular files are read", FILES_SOURCE);
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > largest)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    path + " holds " + sizeInBytes(size) + ", more than the " + sizeInBytes(largest) +
                        " allowed for a file of its kind",
                    FILES_SOURCE);
}

Ogre::String GuardedFiles::quoted(const Ogre::String& text, size_t longest)
{
    Ogre::String shown = text.substr(0, longest);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text.size() > longest ? shown + "..." : shown;
}

void GuardedFiles::requireNoSpecialFile(const Ogre::String& path)
{
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::fifo || type == fs::file_type::character ||
        type == fs::file_type::block || type == fs::file_type::socket)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    path + " is " + kindOf(type) + ": only regular files and folders are read", FILES_SOURCE);
}

std::uintmax_t GuardedFiles::largestFileNamed(const Ogre::String& name)
{
    Ogre::String extension = fs::path(name).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    Ogre::StringUtil::toLowerCase(extension);
    if (extension == "prepared")
        return InputLimits::LARGEST_PREPARED_TERRAIN_FILE;
    return TEXT_EXTENSIONS.count(extension) ? InputLimits::LARGEST_TEXT_FILE : InputLimits::LARGEST_MEDIA_FILE;
}

void GuardedFiles::replaceFile(const Ogre::String& path, const Ogre::String& content)
{
    const auto refuse = [&](const Ogre::String& reason) {
        OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, path + " not written: " + reason,
                    "GuardedFiles::replaceFile");
    };
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        refuse("it is read-only");
    Ogre::String written;
    const int file = createBeside(path, written);
    if (file < 0)
        refuse(std::strerror(errno));
    const int reason = writeAndClose(file, content);
    if (reason != 0)
    {
        fs::remove(written, error);
        refuse(std::strerror(reason));
    }
    fs::rename(written, path, error);
    if (error)
    {
        // Removing what was written must not clear why the rename failed.
        const std::error_code renaming = error;
        fs::remove(written, error);
        refuse(renaming.message());
    }
}

bool GuardedFiles::createFile(const Ogre::String& path, const Ogre::String& content)
{
    // Exclusive creation follows no link: a link of that name is taken
    // for a file there.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
    if (file < 0 && errno == EEXIST)
        return false;
    const auto refuse = [&](int reason) {
        OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, path + " not written: " + std::strerror(reason),
                    "GuardedFiles::createFile");
    };
    if (file < 0)
        refuse(errno);
    const int reason = writeAndClose(file, content);
    if (reason != 0)
    {
        // Half a file is no file: it would only mislead whoever opens it.
        std::error_code error;
        fs::remove(path, error);
        refuse(reason);
    }
    return true;
}

bool GuardedFiles::unlinkSharedFile(const Ogre::String& path)
{
    std::error_code error;
    const bool linked = fs::is_symlink(fs::symlink_status(path, error)) ||
                        (fs::is_regular_file(fs::symlink_status(path, error)) && fs::hard_link_count(path, error) > 1);
    return linked && fs::remove(path, error);
}

void GuardedFiles::failWritesBeyondSizeLimit()
{
    // Only systems with file-size limits have the signal.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

const Ogre::String& GuardedFiles::lastFileOpened()
{
    return lastOpened;
}

Ogre::String GuardedFiles::lastFileOpenedByAnyThread()
{
    std::lock_guard<std::mutex> lock(lastOpenedAnywhere);
    return lastOpenedByAny;
}

Ogre::String GuardedFiles::locatedFile(const Ogre::String& name)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::String places;
    for (const Ogre::String& group : groups.getResourceGroups())
    {
        const Ogre::FileInfoListPtr found = groups.findResourceFileInfo(group, name);
        for (const Ogre::FileInfo& info : *found)
            if (info.archive)
                places += (places.empty() ? "" : " or ") + info.archive->getName() + "/" + info.filename;
    }
    return places.empty() ? name : places;
}

Ogre::String GuardedFiles::namingLastFile(const Ogre::String& text, const Ogre::String& cause)
{
    if (lastOpened.empty() || namesAFile(cause))
        return text;
    const Ogre::String script = scriptBeingRead.path.empty() ? scriptBeingRead.name : scriptBeingRead.path;
    if (!script.empty() && script != lastOpened)
        return text + "\n(The script being read was " + quoted(script, 200) + "; the last file read, " +
               quoted(lastOpened, 200) + ".)";
    // The engine's text speaks of its own classes; the user is told first
    // which of their files the resource could not be made from.
    if (!lastOpenedFor.empty())
        return "The " + lastOpenedFor + " could not be loaded from " + quoted(lastOpened, 200) + ".\n" + text;
    return text + "\n(The last file read was " + quoted(lastOpened, 200) + ".)";
}

void GuardedFiles::guardResourceFolders()
{
    // The archive manager keeps the first factory added for a type, and
    // the root adds its own; nothing public replaces them.
    struct Factories : Ogre::ArchiveManager
    {
        static ArchiveFactoryMap& of(Ogre::ArchiveManager& manager)
        {
            return manager.*(&Factories::mArchFactories);
        }
    };
    // Kept for good: the archive manager hands its archives back to these
    // factories when its root shuts down. The root's own factories outlive
    // its archive manager.
    static std::vector<std::unique_ptr<GuardedArchiveFactory>> guards;
    static ScriptWatch scriptWatch;
    static ResourceWatch resourceWatch;
    Ogre::ResourceGroupManager::getSingleton().setLoadingListener(&resourceWatch);
    Ogre::ResourceGroupManager::getSingleton().removeResourceGroupListener(&scriptWatch);
    Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(&scriptWatch);
    auto& factories = Factories::of(Ogre::ArchiveManager::getSingleton());
    for (const char* type : {"FileSystem", "Zip"})
    {
        auto found = factories.find(type);
        if (found == factories.end() || dynamic_cast<GuardedArchiveFactory*>(found->second))
            continue;
        guards.push_back(std::make_unique<GuardedArchiveFactory>(*found->second));
        found->second = guards.back().get();
    }
}
