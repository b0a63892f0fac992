/*
 * Builds terrain through the scene manager's setWorldGeometry from descriptions the tests write
 * with fixtures, each group of files in its own folder and resource location, then checks the
 * result: load and stage events in order, heights against the hill function, refusals that name
 * file and key and leave the scene usable, resources released, building prepared ahead on a helper
 * thread, Ogre.log under several threads, rendered pictures, and prepared data from mediagen used
 * or refused. All tests share one TerrainEngine scene, cleared after each; Logged and logLinesFrom
 * let tests count log lines as logged and as written to the file.
 */
#include "GroupRecorder.h"
#include "PreparedDamage.h"
#include "TerrainEngine.h"
#include "TerrainFixtures.h"

#include <Ogre.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace
{
// Shares one TerrainEngine scene across tests; TearDown clears it so each test starts without a
// terrain.
class TerrainBuild : public ::testing::Test
{
protected:
    void TearDown() override { TerrainEngine::scene()->clearScene(); }

    // Resources the terrain's build makes, counted across the managers that hold them.
    static size_t resourceCount()
    {
        // Counts every resource in the four managers, not only the terrain's, so only differences
        // between two counts taken in one test mean anything.
        size_t count = 0;
        for (Ogre::ResourceManager* manager : std::initializer_list<Ogre::ResourceManager*>{
                 &Ogre::TextureManager::getSingleton(), &Ogre::MaterialManager::getSingleton(),
                 &Ogre::HighLevelGpuProgramManager::getSingleton(), &Ogre::GpuProgramManager::getSingleton()})
            for (auto resources = manager->getResourceIterator(); resources.hasMoreElements(); resources.moveNext())
                ++count;
        return count;
    }
};

TEST_F(TerrainBuild, EachGroupLoadIsFollowedByAsManyStagesAsItAnnounced)
{
    Ogre::SceneManager* scene = TerrainEngine::scene();
    // The recorder listens only between start and stop, around this one build.
    GroupRecorder recorder;
    recorder.start();
    scene->setWorldGeometry("terrain.cfg");
    recorder.stop();

    // load n, n x (resource, resource end), load end, n x (stage, stage end); twice.
    const std::vector<GroupRecorder::Event>& events = recorder.events;
    // at walks the event list; a group announcing 3 takes 1 + 6 + 1 + 6 = 14 events: the load,
    // three resource pairs, the load end, three stage pairs.
    size_t at = 0, loads = 0, stages = 0;
    while (at < events.size())
    {
        SCOPED_TRACE(testing::Message() << "event " << at << ": " << events[at].kind);
        // ASSERT, so once the sequence is out of step the walk stops instead of judging every
        // later event from a wrong position.
        ASSERT_EQ("load", events[at].kind);
        const size_t announced = events[at].count;
        EXPECT_GT(announced, 0u);
        ++loads;
        ++at;
        for (size_t i = 0; i < announced; ++i, at += 2)
        {
            // Checked before reading at + 1, so a short list fails here instead of reading past
            // its end.
            ASSERT_LT(at + 1, events.size());
            EXPECT_EQ("resource", events[at].kind);
            EXPECT_EQ("resource end", events[at + 1].kind);
        }
        ASSERT_LT(at, events.size());
        EXPECT_EQ("load end", events[at++].kind);
        for (size_t i = 0; i < announced; ++i, at += 2, ++stages)
        {
            ASSERT_LT(at + 1, events.size());
            EXPECT_EQ("stage", events[at].kind);
            EXPECT_FALSE(events[at].name.empty());
            EXPECT_EQ("stage end", events[at + 1].kind);
        }
    }
    // Two groups loaded, and the stages over both add up to the scene manager's own estimate for
    // the same description.
    EXPECT_EQ(2u, loads);
    EXPECT_EQ(scene->estimateWorldGeometry("terrain.cfg"), stages);
    ASSERT_NE(nullptr, TerrainEngine::terrain());
}

// Each heightmap kind the description accepts gives the heights of the
// function it was made from, within its own precision.
TEST_F(TerrainBuild, HeightmapsOfEveryKindGiveTheSameTerrain)
{
    struct HeightmapCase
    {
        const char* name;
        const char* file;        // written by the test environment
        const char* rawBytes;    // Heightmap.raw.bpp; null for an image
        // The tolerance below is half of this step plus 1e-3: for the 8-bit cases 400 / 255 ≈
        // 1.57, so about ±0.79.
        double      precision;   // one step of the file's samples, in world units
    };
    const HeightmapCase cases[] = {
        {"16-bit raw", "hills.raw",  "2",     400.0 / 65535},
        {"8-bit raw",  "hills8.raw", "1",     400.0 / 255},
        {"8-bit PNG",  "hills.png",  nullptr, 400.0 / 255},
    };
    const std::string folder = TerrainEngine::fixture("kinds");
    std::filesystem::create_directories(folder);
    for (const HeightmapCase& c : cases)
    {
        // Each kind starts from the good keys and changes only how the heightmap is given.
        fixtures::Keys keys = fixtures::goodKeys();
        keys["Heightmap.image"] = c.file;
        // For the PNG both raw keys are removed, so nothing in its description treats it as raw.
        if (c.rawBytes)
            keys["Heightmap.raw.bpp"] = c.rawBytes;
        else
            keys.erase("Heightmap.raw.bpp"), keys.erase("Heightmap.raw.size");
        fixtures::writeText(folder + "/" + c.name + ".cfg", fixtures::describe(keys));
    }
    // Registered after all descriptions are written, under a group of its own.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainKinds");

    for (const HeightmapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each build replaces the one before in the same scene.
        TerrainEngine::scene()->setWorldGeometry(std::string(c.name) + ".cfg");
        Ogre::Terrain* terrain = TerrainEngine::terrain();
        ASSERT_NE(nullptr, terrain);
        // Every 16th of the 129 vertices a side, mapped onto the 2000-unit page centred on the
        // origin: i = 16 gives -1000 + 250 = -750.
        for (int i = 0; i <= 128; i += 16)
            for (int j = 0; j <= 128; j += 16)
                EXPECT_NEAR(400 * fixtures::hill(i / 128.0, j / 128.0),
                            terrain->getHeightAtWorldPosition(-1000 + i * 2000.0f / 128, 0, -1000 + j * 2000.0f / 128),
                            c.precision / 2 + 1e-3);
    }
}

TEST_F(TerrainBuild, BadInputRaisesNamingFileAndKeyAndLeavesTheSceneUsable)
{
    struct BadCase
    {
        const char*   name;          // also the description's file name
        fixtures::Keys changes;      // an empty value removes the key
        const char*   named;         // the key or file the message must name
    };
    // For tiles-too-many, (257 − 1) / (3 − 1) = 128 tiles a side, beyond 64; the smallest tile
    // giving 64 is 256 / 64 + 1 = 5.
    const BadCase cases[] = {
        {"no-page-size",      {{"PageSize", ""}},                       "PageSize"},
        {"no-world-texture",  {{"WorldTexture", ""}},                   "WorldTexture"},
        {"no-raw-size",       {{"Heightmap.raw.size", ""}},             "Heightmap.raw.size"},
        {"missing-heightmap", {{"Heightmap.image", "nowhere.raw"}},     "Heightmap.image=nowhere.raw"},
        {"broken-heightmap",  {{"Heightmap.image", "broken.png"},
                               {"Heightmap.raw.size", ""},
                               {"Heightmap.raw.bpp", ""}},              "Heightmap.image=broken.png"},
        {"short-raw",         {{"Heightmap.image", "short.raw"}},       "Heightmap.image=short.raw"},
        {"raw-bytes",         {{"Heightmap.raw.bpp", "3"}},             "Heightmap.raw.bpp"},
        {"not-square",        {{"PageWorldZ", "1500"}},                 "PageWorldZ"},
        {"page-not-2n1",      {{"PageSize", "128"}},                    "PageSize"},
        {"tile-not-2n1",      {{"TileSize", "30"}},                     "TileSize"},
        {"tile-too-large",    {{"TileSize", "129"}},                    "TileSize"},
        // Tiles whose count, not size, costs: each is a node and a batch.
        {"tiles-too-many",    {{"PageSize", "257"},
                               {"Heightmap.raw.size", "257"},
                               {"TileSize", "3"}},                      "line 12: TileSize=3 with PageSize=257 makes "
                                                                        "128 x 128 tiles, more than the 64 x 64 the "
                                                                        "terrain may have: TileSize must be at least 5"},
        {"raw-size-differs",  {{"Heightmap.raw.size", "65"}},           "Heightmap.raw.size"},
        {"image-size-differs",{{"Heightmap.image", "small.png"},
                               {"Heightmap.raw.size", ""},
                               {"Heightmap.raw.bpp", ""}},              "Heightmap.image=small.png"},
        {"negative-height",   {{"MaxHeight", "-10"}},                   "MaxHeight"},
        {"not-a-number",      {{"PageWorldX", "wide"}},                 "PageWorldX"},
        {"zero-detail-tile",  {{"DetailTile", "0"}},                    "DetailTile"},
        // Finite numbers beyond what single-precision positions, the Terrain
        // component or a bearable start can take.
        {"world-beyond-float",{{"PageWorldX", "1e39"},
                               {"PageWorldZ", "1e39"}},                 "PageWorldX=1e+39"},
        {"world-absurd",      {{"PageWorldX", "1e30"},
                               {"PageWorldZ", "1e30"}},                 "PageWorldX=1e+30"},
        {"world-too-small",   {{"PageWorldX", "1e-30"},
                               {"PageWorldZ", "1e-30"}},                "PageWorldX=1e-30"},
        {"height-beyond-float",{{"MaxHeight", "1e39"}},                 "MaxHeight=1e+39"},
        {"detail-tile-absurd",{{"DetailTile", "1e9"}},                  "DetailTile=1e+09"},
        {"pixel-error-absurd",{{"MaxPixelError", "1e39"}},              "MaxPixelError=1e+39"},
        {"pixel-error-zero",  {{"MaxPixelError", "0"}},                 "MaxPixelError=0"},
        {"page-too-large",    {{"PageSize", "8193"}},                   "PageSize=8193"},
        {"normals-unclear",   {{"VertexNormals", "maybe"}},             "VertexNormals=maybe"},
        {"texture-scale-zero",{{"WorldTextureScale", "0"}},             "WorldTextureScale=0"},
        {"texture-scale-absurd",{{"WorldTextureScale", "1e39"}},        "WorldTextureScale=1e+39"},
        {"page-beyond-long",  {{"PageSize", "1e300"}},                  "PageSize=1e+300"},
        {"tile-beyond-long",  {{"TileSize", "-1e300"}},                 "TileSize=-1e+300"},
        {"missing-texture",   {{"DetailTexture", "nowhere.png"}},       "DetailTexture=nowhere.png"},
        {"broken-texture",    {{"WorldTexture", "broken.png"}},         "WorldTexture=broken.png"},
        {"unknown-source",    {{"PageSource", "Tiles"}},                "PageSource=Tiles is unknown"},
    };
    const std::string folder = TerrainEngine::fixture("bad");
    std::filesystem::create_directories(folder);
    for (const BadCase& c : cases)
    {
        fixtures::Keys keys = fixtures::goodKeys();
        for (const auto& change : c.changes)
            if (change.second.empty())
                keys.erase(change.first);
            else
                keys[change.first] = change.second;
        // Each case gets its own file named after it, so the message can be checked to name that
        // file.
        fixtures::writeText(folder + "/" + c.name + ".cfg", fixtures::describe(keys));
    }
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainBadInput");

    Ogre::SceneManager* scene = TerrainEngine::scene();
    // After each refusal the scene must have no terrain, and a good description must still build,
    // showing no half-built state was left behind.
    auto expectRaised = [&](const std::string& file, const std::string& named) {
        try
        {
            scene->setWorldGeometry(file);
            ADD_FAILURE() << "no exception";
        }
        catch (const Ogre::Exception& e)
        {
            // The message must name both the description and the key or file at fault.
            EXPECT_NE(std::string::npos, e.getDescription().find(file)) << e.getDescription();
            EXPECT_NE(std::string::npos, e.getDescription().find(named)) << e.getDescription();
        }
        EXPECT_EQ(nullptr, TerrainEngine::terrain());
        scene->setWorldGeometry("terrain.cfg");
        EXPECT_NE(nullptr, TerrainEngine::terrain());
    };

    // A description that does not exist at all must also be named.
    expectRaised("absent.cfg", "absent.cfg");
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectRaised(std::string(c.name) + ".cfg", c.named);
    }
    // A frame drawn after all refusals shows the renderer is still usable.
    TerrainEngine::app().renderFrames(1);
}

// A page of the most tiles a description may ask for (64 x 64 of the
// smallest tiles: a quadtree of 7 levels, 7 levels of detail) builds, is
// drawn and goes again as any other.
TEST_F(TerrainBuild, TheMostTilesBuildDrawAndGo)
{
    const std::string folder = TerrainEngine::fixture("tiles");
    std::filesystem::create_directories(folder);
    // With the good keys' 129-vertex page, TileSize 3 gives (129 − 1) / (3 − 1) = 64 tiles a side,
    // the most allowed.
    fixtures::Keys keys = fixtures::goodKeys();
    keys["TileSize"] = "3";
    fixtures::writeText(folder + "/most-tiles.cfg", fixtures::describe(keys));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainTiles");

    Ogre::SceneManager* scene = TerrainEngine::scene();
    scene->setWorldGeometry("most-tiles.cfg");
    Ogre::Terrain* terrain = TerrainEngine::terrain();
    ASSERT_NE(nullptr, terrain);
    // The batch size is the tile size asked for.
    EXPECT_EQ(3, terrain->getMaxBatchSize());
    EXPECT_EQ(7, terrain->getNumLodLevels());
    size_t leaves = 0;
    // The recursion counts leaves only; each tile is one leaf, so 64 × 64 = 4096 are expected.
    std::function<void(Ogre::TerrainQuadTreeNode*)> count = [&](Ogre::TerrainQuadTreeNode* node) {
        if (node->isLeaf())
            ++leaves;
        else
            for (unsigned short i = 0; i < 4; ++i)
                count(node->getChild(i));
    };
    count(terrain->getQuadTree());
    EXPECT_EQ(64u * 64u, leaves);
    TerrainEngine::app().renderFrames(2);

    // Clearing must remove the terrain and leave a scene that still renders.
    scene->clearScene();
    EXPECT_EQ(nullptr, TerrainEngine::terrain());
    TerrainEngine::app().renderFrames(1);
}

TEST_F(TerrainBuild, ReplacingAndClearingReleaseEverything)
{
    Ogre::SceneManager* scene = TerrainEngine::scene();
    // Cleared first, so the baseline holds none of a terrain's resources, whatever came before.
    scene->clearScene();
    const size_t before = resourceCount();

    scene->setWorldGeometry("terrain.cfg");
    const size_t built = resourceCount();
    EXPECT_GT(built, before);
    // Building over an existing terrain must release the old one's resources: the count stays at
    // built instead of growing again.
    scene->setWorldGeometry("terrain.cfg");
    EXPECT_EQ(built, resourceCount());
    TerrainEngine::app().renderFrames(1);

    scene->clearScene();
    EXPECT_EQ(nullptr, TerrainEngine::terrain());
    // Clearing gives back every resource the build made: back to the baseline.
    EXPECT_EQ(before, resourceCount());
    TerrainEngine::app().renderFrames(1);

    scene->setWorldGeometry("terrain.cfg");
    EXPECT_NE(nullptr, TerrainEngine::terrain());
    // The terrain is left in place: the engine's shutdown releases it.
}

// Counts the log's messages that contain a text and were logged on the
// thread that made the counter.
// Counts the messages holding a text, whatever thread logs them.
class Logged : public Ogre::LogListener
{
public:
    // Registers itself on the default log at once and unregisters in the destructor, so a counter
    // counts only during its own lifetime.
    explicit Logged(std::string text) : text(std::move(text))
    {
        Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
    }
    ~Logged() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        // A substring match; count is atomic since the terrain's helper thread can log while the
        // test thread reads it.
        if (message.find(text) != std::string::npos)
            ++count;
    }

    std::atomic<int> count{0};

private:
    const std::string text;
};

// The lines of Ogre.log from the first that holds `from` on.
std::vector<std::string> logLinesFrom(const std::string& from)
{
    // Reads the file on disk, so only lines already written to it count.
    std::ifstream log(TerrainEngine::workspace().file("Ogre.log"));
    std::vector<std::string> lines;
    // Once the first matching line is kept, lines is no longer empty and every later line is kept
    // too.
    for (std::string line; std::getline(log, line);)
        if (!lines.empty() || line.find(from) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Joins kind and name, so two recordings compare as plain lists of strings.
std::vector<std::string> kindsAndNames(const std::vector<GroupRecorder::Event>& events)
{
    std::vector<std::string> seen;
    for (const GroupRecorder::Event& event : events)
        seen.push_back(event.kind + " " + event.name);
    return seen;
}

// A terrain prepared ahead builds as one that is not, reports the same
// loads and stages, and raises the same errors at the same call.
TEST_F(TerrainBuild, PreparedAheadBuildsAndRaisesAsWithout)
{
    Ogre::SceneManager* scene = TerrainEngine::scene();
    // Optionally prepares first, records only the setWorldGeometry call, and returns the height at
    // one fixed point so the two terrains can be compared exactly.
    auto build = [&](bool prepareAhead, std::vector<std::string>* events) {
        if (prepareAhead)
            scene->prepareWorldGeometry("terrain.cfg");
        GroupRecorder recorder;
        recorder.start();
        scene->setWorldGeometry("terrain.cfg");
        recorder.stop();
        *events = kindsAndNames(recorder.events);
        return TerrainEngine::terrain()->getHeightAtWorldPosition(123, 0, -321);
    };
    std::vector<std::string> direct, prepared;
    const float height = build(false, &direct);
    // Made after the direct build, so it hears only the prepared build's line.
    Logged created("Terrain created");
    // A marker, so logLinesFrom reads only what follows this point in Ogre.log.
    Ogre::LogManager::getSingleton().logMessage("-- prepared ahead --");
    // Exact equality: both ways must give the very same float, not merely a close one.
    EXPECT_EQ(height, build(true, &prepared));
    EXPECT_EQ(direct, prepared);
    // The Terrain component's own line, logged on a helper thread, is
    // heard and written once.
    EXPECT_EQ(1, created.count);
    // Written into the file exactly once, counted from the marker on.
    const std::vector<std::string> lines = logLinesFrom("-- prepared ahead --");
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.find("Terrain created") != std::string::npos; }));

    // Bad input: preparing says nothing; building raises, naming the file.
    EXPECT_NO_THROW(scene->prepareWorldGeometry("absent.cfg"));
    // Building what preparing quietly passed over raises, and leaves no terrain.
    EXPECT_THROW(scene->setWorldGeometry("absent.cfg"), Ogre::Exception);
    EXPECT_EQ(nullptr, TerrainEngine::terrain());

    // Another description than the one prepared is built from scratch.
    scene->prepareWorldGeometry("absent.cfg");
    // The failed preparation of absent.cfg must not stop terrain.cfg from building.
    scene->setWorldGeometry("terrain.cfg");
    EXPECT_NE(nullptr, TerrainEngine::terrain());

    // Cleared while preparing: nothing is left half made.
    scene->prepareWorldGeometry("terrain.cfg");
    scene->clearScene();
    EXPECT_EQ(nullptr, TerrainEngine::terrain());
    // The frame drawn next and the fresh build show the scene is still whole.
    TerrainEngine::app().renderFrames(1);
    scene->setWorldGeometry("terrain.cfg");
    EXPECT_NE(nullptr, TerrainEngine::terrain());
}

// Ogre.log while the terrain's helper thread and another one log beside
// this one, under load: every line once, whole (its time, then its
// message), each thread's lines in the order it logged them, and the
// helper's lines as they come, not held until the terrain is built.
TEST_F(TerrainBuild, LinesOfEveryThreadReachTheLogOnceWholeAndInOrder)
{
    const int LINES = 20000;                  // each of this thread and the other logs
    const int CHECK_EVERY = 200;              // lines of this thread between looks at the file
    Ogre::LogManager& logs = Ogre::LogManager::getSingleton();
    logs.logMessage("-- three threads --");
    // Starts the terrain's helper thread, whose Terrain created line the loop below waits to see
    // in the file.
    TerrainEngine::scene()->prepareWorldGeometry("terrain.cfg");
    std::thread other([&] {
        for (int i = 0; i < LINES; ++i)
            logs.logMessage("other line " + std::to_string(i));
    });
    bool helperSeen = false;
    // Runs at least LINES times and on until the helper's line is in the file, looking only every
    // 200th line since each look rereads the whole log.
    for (int i = 0; i < LINES || !helperSeen; ++i)
    {
        logs.logMessage("main line " + std::to_string(i));
        if (i % CHECK_EVERY == 0 && !helperSeen)
        {
            const std::vector<std::string> lines = logLinesFrom("-- three threads --");
            helperSeen = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("Terrain created") != std::string::npos;
            });
        }
        // A bound of 10 × 20000 = 200000 lines keeps a helper line that never arrives from hanging
        // the test.
        ASSERT_LT(i, 10 * LINES) << "the helper thread's line did not reach the file while it ran";
    }
    // Joined before building, so all its lines are logged before the end marker.
    other.join();
    // The build takes up what was prepared before the final lines are read.
    TerrainEngine::scene()->setWorldGeometry("terrain.cfg");
    logs.logMessage("-- built --");

    // The number each thread's next line must carry; a gap, repeat or reordering fails the
    // ASSERT_EQ below.
    std::map<std::string, int> next = {{"main line ", 0}, {"other line ", 0}};
    int created = 0;
    for (const std::string& line : logLinesFrom("-- three threads --"))
    {
        SCOPED_TRACE(line);
        ASSERT_GE(line.size(), 10u);
        // A whole line begins with a digit, colons at characters 2 and 5 and ": " at 8, the 10
        // characters before the message; a line broken into by another thread's would not.
        ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(line[0])) && line[2] == ':' && line[5] == ':' &&
                    line.compare(8, 2, ": ") == 0);
        const std::string message = line.substr(10);
        // Counts Terrain created lines from any thread; exactly one must be written.
        created += message.find("Terrain created") != std::string::npos;
        // Lines of other threads, such as the helper's, match neither prefix and are skipped here.
        for (auto& thread : next)
            if (message.compare(0, thread.first.size(), thread.first) == 0)
                ASSERT_EQ(thread.first + std::to_string(thread.second++), message);
    }
    EXPECT_EQ(1, created);
    // At least LINES, since the main loop may have run longer waiting for the helper.
    EXPECT_GE(next["main line "], LINES);
    EXPECT_EQ(LINES, next["other line "]);
}

// A scene manager that goes while its terrain is prepared waits for the
// helper thread, which still uses its terrain.
TEST_F(TerrainBuild, DestroyedWhilePreparingDoesNotCrash)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    // A second scene manager of the same type, so destroying it leaves the engine's own scene
    // untouched.
    Ogre::SceneManager* preparing = root.createSceneManager(TerrainEngine::scene()->getTypeName(), "Preparing");
    preparing->prepareWorldGeometry("terrain.cfg");
    root.destroySceneManager(preparing);
    // A frame drawn after the destruction shows the engine runs on.
    TerrainEngine::app().renderFrames(1);
}

// Mean brightness of the middle half of the window, with the count of its
// pixels that are the sky's pure blue and the spread of brightness.
struct ViewSummary
{
    double mean = 0, spread = 0;
    size_t skyPixels = 0;
};

// Looks at x from width/4 up to 3·width/4 and likewise y: for 800 × 600 that is 400 × 300 = 120000
// pixels.
ViewSummary summarise(const Ogre::Image& shot)
{
    ViewSummary view;
    size_t pixels = 0;
    double sum = 0, sumOfSquares = 0;
    for (Ogre::uint32 y = shot.getHeight() / 4; y < shot.getHeight() * 3 / 4; ++y)
        for (Ogre::uint32 x = shot.getWidth() / 4; x < shot.getWidth() * 3 / 4; ++x, ++pixels)
        {
            const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
            // Counts pixels of the pure blue background set before the shot, with 0.1 of slack per
            // channel.
            view.skyPixels += c.b > 0.9f && c.r < 0.1f && c.g < 0.1f;
            // A pixel's brightness is the plain average of its three channels.
            const double brightness = (c.r + c.g + c.b) / 3;
            sum += brightness;
            sumOfSquares += brightness * brightness;
        }
    view.mean = sum / pixels;
    // The spread is the standard deviation of brightness over the region, from the mean of squares
    // minus the square of the mean.
    view.spread = std::sqrt(sumOfSquares / pixels - view.mean * view.mean);
    return view;
}

TEST_F(TerrainBuild, TerrainSeenFromAboveFillsTheView)
{
    Ogre::SceneManager* scene = TerrainEngine::scene();
    EXPECT_EQ("TerrainSceneManager", scene->getTypeName());
    scene->setWorldGeometry("terrain.cfg");

    // Dim ambient light, so that hiding the lamp later visibly darkens the picture.
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Light* lamp = scene->createLight("Lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    // A point lamp 500 units above the page's centre.
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 500, 0))->attachObject(lamp);

    Ogre::Camera* camera = TerrainEngine::app().camera;
    // High above and out on the +Z side, looking at the page's centre.
    camera->setPosition(0, 1800, 1200);
    camera->lookAt(0, 0, 0);
    Ogre::RenderWindow* window = TerrainEngine::app().window;
    // A pure blue background, the only source of sky pixels summarise can count.
    window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    TerrainEngine::app().renderFrames(2);
    // A screenshot of the drawn frame, also saved to a file to look at.
    Ogre::Image shot = TerrainEngine::screenshot();
    shot.save("terrain_above.png");

    // The middle half of the picture is all ground, lit and not one flat colour.
    const ViewSummary lit = summarise(shot);
    // No sky at all in the middle half: the terrain covers it.
    EXPECT_EQ(0u, lit.skyPixels);
    EXPECT_GT(lit.mean, 0.05);
    EXPECT_GT(lit.spread, 0.01) << "light and detail vary";

    // The world texture's red mark lies at the terrain's -X, -Z corner.
    const Ogre::Vector3 corner(-960, TerrainEngine::terrain()->getHeightAtWorldPosition(-960, 0, -960), -960);
    // Ogre's Matrix4 times Vector3 divides by w, giving device coordinates in −1..1 on each axis.
    const Ogre::Vector3 onScreen = camera->getProjectionMatrix() * (camera->getViewMatrix() * corner);
    ASSERT_LT(std::max(std::abs(onScreen.x), std::abs(onScreen.y)), 1) << "the corner is in view";
    // Device to pixel: x runs left to right over the width, y is flipped as image rows go down;
    // (0.5, 0.5) on 800 × 600 gives pixel (600, 150).
    const Ogre::ColourValue mark = shot.getColourAt(
        static_cast<Ogre::uint32>((onScreen.x + 1) / 2 * shot.getWidth()),
        static_cast<Ogre::uint32>((1 - onScreen.y) / 2 * shot.getHeight()), 0);
    // Red at least twice green and twice blue: the mark, not ground or sky.
    EXPECT_GT(mark.r, 2 * mark.g) << "at " << onScreen;
    EXPECT_GT(mark.r, 2 * mark.b) << "at " << onScreen;

    // The scene's lamp lights it.
    lamp->setVisible(false);
    TerrainEngine::app().renderFrames(2);
    // With only ambient light left, the mean must fall below 80% of the lit one.
    EXPECT_LT(summarise(TerrainEngine::screenshot()).mean, lit.mean * 0.8);

    // The textures, reloaded after the build let their images go, read
    // their files again: the same picture.
    lamp->setVisible(true);
    // Units 0 and 1 of the first pass are the textures reloaded, read back from their files.
    Ogre::Pass* pass = TerrainEngine::terrain()->getMaterial()->getTechnique(0)->getPass(0);
    for (unsigned short unit : {0, 1})
        pass->getTextureUnitState(unit)->_getTexturePtr()->reload();
    TerrainEngine::app().renderFrames(2);
    const ViewSummary reloaded = summarise(TerrainEngine::screenshot());
    // Within 1e-3 on mean and spread: reloading must give the same picture.
    EXPECT_NEAR(lit.mean, reloaded.mean, 1e-3);
    EXPECT_NEAR(lit.spread, reloaded.spread, 1e-3);

    // A terrain whose world texture holds the light is drawn as the texture
    // is, times its scale: the lamp changes nothing.
    const std::string folder = TerrainEngine::fixture("unlit");
    std::filesystem::create_directories(folder);
    fixtures::Keys keys = fixtures::goodKeys();
    // The two descriptions differ only in WorldTextureScale, 2 against 1.
    keys["VertexNormals"] = "no";
    keys["WorldTextureScale"] = "2";
    fixtures::writeText(folder + "/unlit.cfg", fixtures::describe(keys));
    // The same keys, written again with scale 1 as the plain reference.
    keys["WorldTextureScale"] = "1";
    fixtures::writeText(folder + "/unlit-plain.cfg", fixtures::describe(keys));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainUnlit");
    scene->setWorldGeometry("unlit-plain.cfg");
    TerrainEngine::app().renderFrames(2);
    const ViewSummary plain = summarise(TerrainEngine::screenshot());
    // The lamp is hidden for the unlit terrain: the mean must stay as it was with the lamp.
    lamp->setVisible(false);
    TerrainEngine::app().renderFrames(2);
    EXPECT_NEAR(plain.mean, summarise(TerrainEngine::screenshot()).mean, 1e-3);
    scene->setWorldGeometry("unlit.cfg");
    TerrainEngine::app().renderFrames(2);
    // Scale 2 must brighten the picture to more than 1.5 times the plain one.
    EXPECT_GT(summarise(TerrainEngine::screenshot()).mean, plain.mean * 1.5);
}
}

// Prepared data made by mediagen is loaded when it was made from the same
// heights with the same settings. Any other (none, an older format, other
// heights, other settings, damaged, cut short, not prepared data at all,
// or damaged behind a header and digest that still match it) is refused
// with one line in the log that says why, and the terrain is prepared from
// its heights: the same terrain whichever way it came, without a hang.
TEST_F(TerrainBuild, PreparedDataIsUsedOnlyWhereItFits)
{
    using Bytes = std::string;
    using namespace preparedDamage;
    struct PreparedCase
    {
        const char*                                       name;
        std::function<void(fixtures::Keys&, Bytes&)>      change;   // of the description and the data, once prepared
        const char*                                       refusal;  // logged; null when the data is used
    };
    // Not-a-number and infinity, values put into heights, errors and sizes behind a digest that
    // still matches.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    // Each change is made after mediagen has prepared the data, so edits to keys make the
    // description differ from what was prepared, and edits to bytes alter the data mediagen wrote.
    const PreparedCase cases[] = {
        {"fitting",       [](fixtures::Keys&, Bytes&) {},                                 nullptr},
        {"missing",       [](fixtures::Keys&, Bytes& b) { b = "(none)"; },                "is missing"},
        {"empty",         [](fixtures::Keys&, Bytes& b) { b.clear(); },                   "is cut short"},
        {"older",         [](fixtures::Keys&, Bytes& b) { b[8] = 1; },                    "is of another format"},
        {"otherHeights",  [](fixtures::Keys& k, Bytes&) { k["MaxHeight"] = "300"; },      "was prepared from other heights"},
        {"otherTiles",    [](fixtures::Keys& k, Bytes&) { k["TileSize"] = "17"; },        "was prepared with other settings"},
        {"otherWorld",    [](fixtures::Keys& k, Bytes&) { k["PageWorldX"] = k["PageWorldZ"] = "2500"; },
                                                                                          "was prepared with other settings"},
        {"damaged",       [](fixtures::Keys&, Bytes& b) { b[b.size() / 2] ^= 0x5a; },     "is damaged"},
        {"longer",        [](fixtures::Keys&, Bytes& b) { b += '\n'; },                   "is damaged"},
        {"cutInData",     [](fixtures::Keys&, Bytes& b) { b.resize(b.size() * 2 / 3); },  "is cut short"},
        {"cutInHeader",   [](fixtures::Keys&, Bytes& b) { b.resize(20); },                "is cut short"},
        {"notPrepared",   [](fixtures::Keys&, Bytes& b) { b.assign(4000, 'x'); },         "is not prepared terrain data"},
        // Behind a header and digest that vouch for it.
        {"heightNaN",     [&](fixtures::Keys&, Bytes& b) { editLevel(b, 0, [&](Floats& f) { f[7] = notANumber; }); },
                                                                                          "holds other heights than the heightmap's"},
        {"heightOff",     [](fixtures::Keys&, Bytes& b) { editLevel(b, 1, [](Floats& f) { f[40] += 1; }); },
                                                                                          "holds other heights than the heightmap's"},
        {"mirrored",      [](fixtures::Keys&, Bytes& b) { editLevel(b, 3, [](Floats& f) {
                              std::reverse(f.begin(), f.begin() + f.size() / 2); }); },   "holds other heights than the heightmap's"},
        {"errorInfinite", [&](fixtures::Keys&, Bytes& b) { editLevel(b, 1, [&](Floats& f) { f[f.size() - 3] = infinite; }); },
                                                                                          "is damaged (an error of level of detail 1"},
        {"errorHuge",     [](fixtures::Keys&, Bytes& b) { editLevel(b, 0, [](Floats& f) { f.back() = 1e30f; }); },
                                                                                          "is damaged (an error of level of detail 0"},
        {"levelLonger",   [](fixtures::Keys&, Bytes& b) { editLevel(b, 0, [](Floats& f) { f.resize(f.size() + 64); }); },
                                                                                          "is damaged (its compressed data holds more"},
        {"levelShorter",  [](fixtures::Keys&, Bytes& b) { editLevel(b, 2, [](Floats& f) { f.pop_back(); }); },
                                                                                          "is damaged (its compressed data holds less"},
        {"worldNaN",      [&](fixtures::Keys&, Bytes& b) { editSizes(b, [&](Sizes& s) { s.worldSize = notANumber; }); },
                                                                                          "is damaged (its terrain's sizes"},
        {"worldInfinite", [&](fixtures::Keys&, Bytes& b) { editSizes(b, [&](Sizes& s) { s.worldSize = infinite; }); },
                                                                                          "is damaged (its terrain's sizes"},
        {"batchZero",     [](fixtures::Keys&, Bytes& b) { editSizes(b, [](Sizes& s) { s.minBatch = 0; }); },
                                                                                          "is damaged (its terrain's sizes"},
        {"batchHuge",     [](fixtures::Keys&, Bytes& b) { editSizes(b, [](Sizes& s) { s.maxBatch = 65535; }); },
                                                                                          "is damaged (its terrain's sizes"},
        {"pageHuge",      [](fixtures::Keys&, Bytes& b) { editSizes(b, [](Sizes& s) { s.size = 65535; }); },
                                                                                          "is damaged (its terrain's sizes"},
        {"levelCut",      [](fixtures::Keys&, Bytes& b) { editCompressedLevel(b, 0, [](Bytes& z) { z.resize(z.size() / 2); }); },
                                                                                          "is damaged (its compressed data ends early)"},
        {"levelFlipped",  [](fixtures::Keys&, Bytes& b) { editCompressedLevel(b, 1, [](Bytes& z) { z[z.size() / 2] ^= 0x24; }); },
                                                                                          "is damaged (its compressed data"},
        {"levelNotCompressed", [](fixtures::Keys&, Bytes& b) { editCompressedLevel(b, 2, [](Bytes& z) { z.assign(z.size(), '\x10'); }); },
                                                                                          "is damaged (its compressed data"},
        {"dataCut",       [](fixtures::Keys&, Bytes& b) { cutAfterLevels(b, 2); },        "is damaged (its terrain is not one whole chunk"},
        {"restCut",       [](fixtures::Keys&, Bytes& b) { editCompressedRest(b, [](Bytes& z) { z.resize(z.size() - 9); }); },
                                                                                          "is damaged (its compressed data ends early)"},
        {"restFlipped",   [](fixtures::Keys&, Bytes& b) { editCompressedRest(b, [](Bytes& z) { z[z.size() / 3] ^= 0x01; }); },
                                                                                          "is damaged (its compressed data"},
        {"blendMapOther", [](fixtures::Keys&, Bytes& b) { editRest(b, [](Bytes& r) { r[r.size() / 2] = 7; }); },
                                                                                          "is damaged (its layers are not the terrain's)"},
        {"quadtreeNaN",   [&](fixtures::Keys&, Bytes& b) { editRest(b, [&](Bytes& r) {
                              std::memcpy(&r[r.size() - 4], &notANumber, 4); }); },     "is damaged (an error of its quadtree"},
        {"quadtreeShort", [](fixtures::Keys&, Bytes& b) { editRest(b, [](Bytes& r) { r.resize(r.size() - 4); }); },
                                                                                          "is damaged (its compressed data holds less"},
    };

    const std::string folder = TerrainEngine::fixture("prepared");
    std::filesystem::create_directories(folder);
    // The textures are copied in so the descriptions' texture names resolve from this folder too.
    for (const char* texture : {"colour.png", "detail.png"})
        std::filesystem::copy_file(TerrainEngine::fixture(texture), folder + "/" + texture,
                                   std::filesystem::copy_options::overwrite_existing);
    std::map<std::string, fixtures::Keys> described;
    for (const PreparedCase& c : cases)
    {
        const std::string name = c.name;
        fixtures::Keys keys = fixtures::goodKeys();
        keys["Heightmap.image"] = name + ".raw";
        // Each case has its own 129-vertex, 2-byte raw heightmap of the same hill, so cases share
        // no prepared data.
        fixtures::writeRawHeightmap(folder + "/" + name + ".raw", 129, 2, fixtures::hill);
        fixtures::writeText(folder + "/" + name + ".cfg", fixtures::describe(keys));
        // mediagen writes name.prepared beside the description; a non-zero exit stops the test.
        const std::string command = std::string(VORLAN_MEDIAGEN) + " --prepare " + folder + "/" + name + ".cfg";
        ASSERT_EQ(0, std::system(command.c_str())) << command;

        const std::string prepared = folder + "/" + name + ".prepared";
        std::ifstream in(prepared, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The file must have real content for the cases that edit its middle or cut it.
        ASSERT_GT(bytes.size(), 100u);
        c.change(keys, bytes);
        // "(none)" is the missing case's sign to delete the file instead of writing it.
        if (bytes == "(none)")
            std::filesystem::remove(prepared);
        else
            fixtures::writeText(prepared, bytes);
        // The description is written again with the changed keys, after the data was prepared from
        // the first one.
        fixtures::writeText(folder + "/" + name + ".cfg", fixtures::describe(keys));
        // Kept per case, since the checks below need the keys as finally written.
        described[name] = keys;
    }
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainPrepared");

    for (const PreparedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // refusals hears any line about this file's prepared data; reasons hears only the expected
        // reason. With the data used both must stay at 0, so "(used)" is only a text no line may
        // contain.
        Logged refusals("the prepared data " + name + ".prepared");
        Logged reasons(name + ".prepared " + (c.refusal ? c.refusal : "(used)"));
        TerrainEngine::scene()->setWorldGeometry(name + ".cfg");

        Ogre::Terrain* terrain = TerrainEngine::terrain();
        ASSERT_NE(nullptr, terrain);
        const fixtures::Keys& keys = described[name];
        // Expected heights follow the description as finally written: otherHeights, with MaxHeight
        // 300, expects 300 × hill.
        const double maxHeight = std::stod(keys.at("MaxHeight")), world = std::stod(keys.at("PageWorldX"));
        // The tile size of the final description, so otherTiles shows the terrain followed the
        // description, not the refused data.
        EXPECT_EQ(std::stoi(keys.at("TileSize")), terrain->getMaxBatchSize());
        // One 16-bit step of MaxHeight plus 1e-3: 400 / 65535 ≈ 0.006 for the good keys.
        for (int i = 0; i <= 128; i += 16)
            for (int j = 0; j <= 128; j += 16)
                EXPECT_NEAR(maxHeight * fixtures::hill(i / 128.0, j / 128.0),
                            terrain->getHeightAtWorldPosition(world * (i / 128.0 - 0.5), 0, world * (j / 128.0 - 0.5)),
                            maxHeight / 65535 + 1e-3);
        // One refusal line and one matching reason for refused data; none for data that is used.
        EXPECT_EQ(c.refusal ? 1 : 0, refusals.count.load());
        EXPECT_EQ(c.refusal ? 1 : 0, reasons.count.load());
    }
}

// The Terrain component fills the coarse blocks of vertex data of a big
// terrain (here 2049 vertices a side in tiles of 33, whose top block
// samples every 64th vertex) from the wrong rows of heights. Built through
// the plug-in (once, with one line in the log), every tile's bounds hold
// exactly the heights of its own vertices, and the terrain drawn whole from
// that block has the shape of its heights.
TEST_F(TerrainBuild, BigTerrainsAreDrawnAndBoundedByTheirOwnHeights)
{
    const int size = 2049, tile = 33;
    const std::string folder = TerrainEngine::fixture("big");
    std::filesystem::create_directories(folder);
    for (const char* texture : {"colour.png", "detail.png"})
        std::filesystem::copy_file(TerrainEngine::fixture(texture), folder + "/" + texture,
                                   std::filesystem::copy_options::overwrite_existing);
    fixtures::Keys keys = fixtures::goodKeys();
    keys["Heightmap.image"] = "big.raw";
    // The heightmap and the page both take 2049 vertices a side.
    keys["Heightmap.raw.size"] = keys["PageSize"] = std::to_string(size);
    keys["TileSize"] = std::to_string(tile);
    keys["VertexNormals"] = "no";     // not needed here, and costly at this size
    // The hill sampled at 2049 × 2049, two bytes a sample.
    fixtures::writeRawHeightmap(folder + "/big.raw", size, 2, fixtures::hill);
    fixtures::writeText(folder + "/big.cfg", fixtures::describe(keys));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainBig");

    // Listens before the build, so the single repair line is counted.
    Logged repaired("coarse vertex blocks that the Terrain component filled from the wrong rows");
    TerrainEngine::scene()->setWorldGeometry("big.cfg");
    Ogre::Terrain* terrain = TerrainEngine::terrain();
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ(1, repaired.count.load());

    // Each leaf's box spans its own vertices' heights, no more.
    const long span = tile - 1;
    // A leaf covers span + 1 = 33 vertices a side from its offsets, both ends included.
    std::function<void(Ogre::TerrainQuadTreeNode*)> check = [&](Ogre::TerrainQuadTreeNode* node) {
        if (!node->isLeaf())
        {
            for (unsigned short i = 0; i < 4; ++i)
                check(node->getChild(i));
            return;
        }
        // Starts from the widest float range so the first height sets both.
        float low = std::numeric_limits<float>::max(), high = -low;
        // Reads every height of the leaf's own vertices through getHeightAtPoint.
        for (long y = node->getYOffset(); y <= node->getYOffset() + span; ++y)
            for (long x = node->getXOffset(); x <= node->getXOffset() + span; ++x)
            {
                low = std::min(low, terrain->getHeightAtPoint(x, y));
                high = std::max(high, terrain->getHeightAtPoint(x, y));
            }
        const Ogre::AxisAlignedBox& box = node->getAABB();
        // The box is relative to the node's local centre, so its y bounds are shifted by that
        // centre before comparing.
        ASSERT_NEAR(low, box.getMinimum().y + node->getLocalCentre().y, 1e-3)
            << "leaf at " << node->getXOffset() << ", " << node->getYOffset();
        ASSERT_NEAR(high, box.getMaximum().y + node->getLocalCentre().y, 1e-3)
            << "leaf at " << node->getXOffset() << ", " << node->getYOffset();
    };
    check(terrain->getQuadTree());

    // Drawn whole from its coarsest block (no pixel error too large), seen
    // from the side, its hill hides as much of the sky as the small
    // terrain's of the same shape does at its own coarsest level.
    Ogre::TerrainGlobalOptions& options = Ogre::TerrainGlobalOptions::getSingleton();
    const Ogre::Real pixelError = options.getMaxPixelError();
    // A pixel error of 1e6 lets the coarsest level be drawn everywhere; the old value is put back
    // before the last expectation.
    options.setMaxPixelError(1e6);
    Ogre::Camera* camera = TerrainEngine::app().camera;
    // From the +Z side, 2600 units out and 500 up.
    camera->setPosition(0, 500, 2600);
    camera->lookAt(0, 150, 0);
    Ogre::RenderWindow* window = TerrainEngine::app().window;
    window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    // Fraction of the whole picture, not just the middle, that is the pure blue background.
    auto skyPixels = [&] {
        TerrainEngine::app().renderFrames(2);
        const Ogre::Image shot = TerrainEngine::screenshot();
        size_t sky = 0;
        for (Ogre::uint32 y = 0; y < shot.getHeight(); ++y)
            for (Ogre::uint32 x = 0; x < shot.getWidth(); ++x)
            {
                const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
                sky += c.b > 0.9f && c.r < 0.1f && c.g < 0.1f;
            }
        return double(sky) / (shot.getWidth() * shot.getHeight());
    };
    const double bigSky = skyPixels();
    // The root node drawn at its current level means the whole terrain came from the top block.
    EXPECT_TRUE(terrain->getQuadTree()->isRenderedAtCurrentLod()) << "drawn whole, from the top block";
    // terrain.cfg, the small terrain, is drawn under the same camera and pixel error.
    TerrainEngine::scene()->setWorldGeometry("terrain.cfg");
    const double smallSky = skyPixels();
    // Restored before the comparison, so a failing expectation does not leave the global setting
    // changed for later tests.
    options.setMaxPixelError(pixelError);
    // Within 0.003 of the picture: 0.3% of its pixels.
    EXPECT_NEAR(smallSky, bigSky, 0.003) << "of the picture is sky";
}
