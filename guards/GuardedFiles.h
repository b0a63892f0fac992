#ifndef GUARDED_FILES_H
#define GUARDED_FILES_H

#include <OgreString.h>

#include <cstdint>

// Only regular files are read as media or configuration, and none beyond
// its size limit (InputLimits.h). A named pipe would block its reader for
// ever, a device such as /dev/zero never ends, and a folder is no file:
// each is refused by name before it is opened.
namespace GuardedFiles
{
    // Fails with an engine exception that names `path` when it exists but
    // is not a regular file, or holds more than `largest` bytes. A missing
    // file passes: whoever reads it reports that in its own words.
    void requireRegularFile(const Ogre::String& path, std::uintmax_t largest);

    // Text from a damaged file as a reader can take it in a message:
    // control characters shown as '?', and no more than `longest` of it.
    Ogre::String quoted(const Ogre::String& text, size_t longest = 60);

    // Fails, naming `path`, when it is a pipe, a device or a socket.
    void requireNoSpecialFile(const Ogre::String& path);

    // The size limit of a file, by its kind: scripts and configuration are
    // held to the text limit, a terrain's prepared data to its own,
    // everything else to the media limit.
    std::uintmax_t largestFileNamed(const Ogre::String& name);

    // The last file this thread opened from a folder or zip of resources,
    // as "folder/file"; empty before the first. The engine's own messages
    // often name only its function: a fault found while it reads a file
    // (not a font, a format it cannot convert, more memory than there is)
    // is reported with this name.
    const Ogre::String& lastFileOpened();
    // The same of every thread: the file opened last by any of them, for a
    // report made on a thread other than the one that read it.
    Ogre::String lastFileOpenedByAnyThread();

    // Where a file the engine names by its name alone lies in the resource
    // folders, as "folder/file"; every place when several folders hold one
    // of that name; the name itself when none does.
    Ogre::String locatedFile(const Ogre::String& name);

    // `text` with the last file opened added, when `cause` (the text's own
    // explanation, without the engine's source file and line) names no
    // file at all; and the script being read, when the error arose in
    // one and another file was opened for it since. Where the file was
    // read for a resource, the text is led by a sentence naming both and
    // the script that defines the resource (a font's source read for the
    // font of a .fontdef).
    Ogre::String namingLastFile(const Ogre::String& text, const Ogre::String& cause);

    // Writes `content` to a new file beside `path`, under a name no other
    // file, link or folder has, and renames it over `path`: a link in its
    // place is replaced, never written through, and a write that fails (a
    // full disk, a file-size limit) leaves the file as it was and nothing
    // beside it. Fails with an IOException naming the file and the reason;
    // a read-only file is left alone the same way.
    void replaceFile(const Ogre::String& path, const Ogre::String& content);

    // Writes `content` to a new file `path`: never over a file there, nor
    // through a link in its place, dangling or not (false then, and
    // nothing written, so that the caller can take another name). A write
    // that fails (a full disk, a file-size limit) removes what it wrote and
    // fails with an IOException naming the file and the reason.
    bool createFile(const Ogre::String& path, const Ogre::String& content);

    // A file that the engine opens for writing by name (its log) must be
    // the run directory's own: a symbolic link in its place, or a second
    // name of a file elsewhere, is removed so that the engine makes a new
    // file. True when one was removed.
    bool unlinkSharedFile(const Ogre::String& path);

    // A write beyond the process's file-size limit fails with an error
    // instead of ending the program with a signal.
    void failWritesBeyondSizeLimit();

    // From now on every folder and zip of resources opens its files through
    // these checks, and its scripts through GuardedScripts's; the script
    // being read is noted for namingLastFile. Call it after
    // the engine root is made and before the first resource location is
    // added.
    void guardResourceFolders();
}

#endif
