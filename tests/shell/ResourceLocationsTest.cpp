// How resources.cfg turns into resource locations: what is registered, in
// which order and in which group, and what a bad file does.
#include "ExampleApplication.h"
#include "TestWorkspace.h"

#include <OgreFileSystem.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    using Strings = std::vector<std::string>;

    // Opens folders like the FileSystem archive, under a type name of its
    // own, and notes every archive the engine asks it for.
    class RecordingArchiveFactory : public Ogre::FileSystemArchiveFactory
    {
    public:
        // The type name is copied; opened is held by reference and must outlive the factory, since
        // every archive it creates is noted there.
        RecordingArchiveFactory(const Ogre::String& type, Strings& opened) : type(type), opened(opened) {}
        // The engine files this factory under this name, so a resources.cfg key of ProbeA or
        // ProbeB selects it.
        const Ogre::String& getType() const override { return type; }
        Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override
        {
            // Noted before delegating, as "type folder", so opened lists archives in the order the
            // engine asks for them.
            opened.push_back(type + " " + name);
            return FileSystemArchiveFactory::createInstance(name, readOnly);
        }

    private:
        Ogre::String type;
        Strings& opened;
    };

    // Only the engine root is needed: no render system, no window.
    class ResourceOnlyApplication : public ExampleApplication
    {
    public:
        // The root gets no plugin or configuration file and a log of its own, so no render system
        // is loaded; the using-declaration below lets the test call setupResources.
        ResourceOnlyApplication() { root = new Ogre::Root("", "", "resources-test.log"); }
        using ExampleApplication::setupResources;

    protected:
        void createScene() override {}
    };

    // Archive names in the group's registration order; a group that does not exist gives an empty
    // list, the same as a group with no locations.
    Strings locationsOf(const std::string& group)
    {
        Strings names;
        auto& manager = Ogre::ResourceGroupManager::getSingleton();
        if (!manager.resourceGroupExists(group))
            return names;
        for (const auto& location : manager.getResourceLocationList(group))
            names.push_back(location.archive->getName());
        return names;
    }

    struct Case
    {
        const char* name;
        const char* file;                                  // contents of resources.cfg
        Strings     opened;                                // archives opened, in order
        std::vector<std::pair<std::string, Strings>> groups; // each group's locations, in order
    };

    class ResourceLocations : public testing::TestWithParam<Case> {};
}

TEST_P(ResourceLocations, RegistersEachSettingInOrder)
{
    const Case& c = GetParam();
    // A workspace per case name, with folders a to d for the entries to point at.
    TestWorkspace workspace(std::string("resources-") + c.name);
    for (const char* dir : {"a", "b", "c", "d"})
        std::filesystem::create_directory(workspace.file(dir));
    workspace.write("resources.cfg", c.file);

    Strings opened;
    // Both probes write to one list, so the order across the two types is checked too.
    RecordingArchiveFactory probeA("ProbeA", opened), probeB("ProbeB", opened);
    ResourceOnlyApplication app;  // its root releases the archives before the factories go
    // Added once the application's root exists, which provides the archive manager; declared after
    // the factories, the application is also destroyed before them.
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&probeA);
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&probeB);

    app.setupResources();

    EXPECT_EQ(opened, c.opened);
    for (const auto& group : c.groups)
        EXPECT_EQ(locationsOf(group.first), group.second) << "group " << group.first;
}

// Sections are handled by name, so Alpha's folder opens before Beta's though listed second; within
// a section keys go bytewise, ProbeA before ProbeB, and one key's values keep file order, giving
// b, d, c, a; tab, colon and equals all separate, with blanks trimmed; one folder in two groups is
// opened once and listed in both.
INSTANTIATE_TEST_SUITE_P(Table, ResourceLocations, testing::Values(
    Case{"empty", "", {}, {{"General", {}}}},
    Case{"comments-only", "# nothing here\n\n", {}, {{"General", {}}}},
    Case{"empty-section", "[Empty]\n[Full]\nProbeA=a\n", {"ProbeA a"},
         {{"Empty", {}}, {"Full", {"a"}}}},
    Case{"sections-by-name", "[Beta]\nProbeA=b\n[Alpha]\nProbeA=a\n", {"ProbeA a", "ProbeA b"},
         {{"Alpha", {"a"}}, {"Beta", {"b"}}}},
    Case{"keys-bytewise-same-keys-in-file-order",
         "[G]\nProbeB=c\nProbeA=b\nProbeB=a\nProbeA=d\n",
         {"ProbeA b", "ProbeA d", "ProbeB c", "ProbeB a"},
         {{"G", {"b", "d", "c", "a"}}}},
    Case{"three-separators-and-trimming", "[G]\nProbeA\t a \nProbeA : b\nProbeA= c\n",
         {"ProbeA a", "ProbeA b", "ProbeA c"}, {{"G", {"a", "b", "c"}}}},
    Case{"same-folder-in-two-groups", "[G1]\nProbeA=a\n[G2]\nProbeA=a\n", {"ProbeA a"},
         {{"G1", {"a"}}, {"G2", {"a"}}}}
), [](const testing::TestParamInfo<Case>& info) {
    // Test names may hold only letters, digits and underscores, so each hyphen becomes an
    // underscore.
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
});

TEST(ResourceLocationsBadFile, EachFailureIsAnEngineException)
{
    struct BadCase { const char* name; const char* file; bool writeFile; const char* named; };
    // named is text the full exception description must contain; a and ./a/ count as one location,
    // and the message names both lines.
    const BadCase cases[] = {
        {"missing file",         "",                              false, "resources.cfg"},
        {"unknown archive type", "[G]\nNoSuchArchive=a\n",        true,  "NoSuchArchive"},
        {"missing folder",       "[G]\nFileSystem=no/such/dir\n", true,  "no/such/dir"},
        {"folder listed twice",  "[G]\nFileSystem=a\nFileSystem=./a/\n", true,
         "resources.cfg line 3: FileSystem=./a/: the location is listed twice in group G, first on line 2"},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestWorkspace workspace("resources-bad");
        // All cases share one workspace name, so the file is removed first: a case that writes
        // none then meets no resources.cfg.
        std::filesystem::remove(workspace.file("resources.cfg"));
        std::filesystem::create_directory(workspace.file("a"));
        if (c.writeFile)
            workspace.write("resources.cfg", c.file);

        ResourceOnlyApplication app;
        try
        {
            app.setupResources();
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const Ogre::Exception& e)
        {
            EXPECT_NE(e.getFullDescription().find(c.named), std::string::npos) << e.getFullDescription();
        }
    }
}

TEST(ResourceLocationsBadFile, LocationsBeforeTheFailingOneStayRegistered)
{
    TestWorkspace workspace("resources-partial");
    std::filesystem::create_directory(workspace.file("a"));
    // Group A is handled before B, so its folder is registered before the unknown archive type
    // throws.
    workspace.write("resources.cfg", "[A]\nFileSystem=a\n[B]\nNoSuchArchive=x\n");

    ResourceOnlyApplication app;
    EXPECT_THROW(app.setupResources(), Ogre::Exception);
    EXPECT_EQ(locationsOf("A"), Strings{"a"});
}
