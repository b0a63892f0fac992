// The whole flight demo on its real media, brought up once for the program,
// and a ghost racing it.
#include "CameraViews.h"
#include "ChaseCamera.h"
#include "ExampleFrameListener.h"
#include "FlightDemoUnderTest.h"
#include "FlightFile.h"
#include "FlightTuning.h"
#include "GhostFlight.h"
#include "GroupRecorder.h"
#include "TestWorkspace.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <gtest/gtest.h>

#include <OgreHighLevelGpuProgramManager.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace
{
    Ogre::Overlay* overlay(const char* name)
    {
        return Ogre::OverlayManager::getSingleton().getByName(name);
    }

    Ogre::Real width(const char* element)
    {
        // The false asks for a live element rather than a template; the bar's fill is read as the
        // element's width.
        return Ogre::OverlayManager::getSingleton().getOverlayElement(element, false)->getWidth();
    }

    // Saves what the window shows now, without changing what is on screen.
    void savePicture(Ogre::RenderWindow* window, const char* file)
    {
        // Drawing without a swap leaves the frame in the back buffer for the file; the swap then
        // shows that same frame.
        window->update(false);
        window->writeContentsToFile(file);
        window->swapBuffers();
    }

    // Notes what the loading screen shows on either side of the scene's
    // creation and during the terrain's stages, with pictures of it.
    class ObservedFlightDemo : public FlightDemoUnderTest
    {
    public:
        // The -1 values show that the hook never ran.
        Ogre::Real               fillBeforeScene = -1;   // the bar's fill when the scene starts
        Ogre::Real               fillAfterScene = -1;    // ... and when it is built
        bool                     barShownAfterScene = false;
        std::vector<Ogre::Real>  fillsAtTerrainStages;

    protected:
        void createScene() override
        {
            // Read before the base builds anything, so it holds only what loading the resource
            // groups filled.
            fillBeforeScene = width("Core/LoadPanel/Bar/Progress");
            savePicture(window, "loading.png");

            // The terrain's loading stages, after the loading bar has drawn
            // each one, with a picture of the first.
            GroupRecorder stages;
            stages.onEvent = [this](const GroupRecorder::Event& event) {
                // Only stage ends count, because by then the bar has drawn the stage.
                if (event.kind != "stage end")
                    return;
                fillsAtTerrainStages.push_back(width("Core/LoadPanel/Bar/Progress"));
                if (fillsAtTerrainStages.size() == 1)
                    savePicture(window, "loading-terrain.png");
            };
            // The recorder spans just the base scene creation, so stages from loads outside it are
            // not counted.
            stages.start();
            FlightDemoUnderTest::createScene();
            stages.stop();

            fillAfterScene = width("Core/LoadPanel/Bar/Progress");
            // The bar is expected to still be up here; later tests check it is gone once a frame
            // has run.
            barShownAfterScene = overlay("Core/LoadOverlay")->isVisible();
        }
    };

    Ogre::Real groundBelow(Ogre::SceneManager* scene, Ogre::Real x, Ogre::Real z)
    {
        // The ray starts high above any terrain and points straight down at the given x and z.
        Ogre::RaySceneQuery* probe = scene->createRayQuery(
            Ogre::Ray(Ogre::Vector3(x, 10000, z), Ogre::Vector3::NEGATIVE_UNIT_Y));
        Ogre::RaySceneQueryResult& hits = probe->execute();
        // Only the first hit is examined. -1e9 marks "no terrain", and the tests compare against
        // that value.
        Ogre::Real ground = hits.empty() || !hits.front().worldFragment
                                ? -1e9f
                                : hits.front().worldFragment->singleIntersection.y;
        // The height is copied out before the query is destroyed, because the result list belongs
        // to the query.
        scene->destroyQuery(probe);
        return ground;
    }
}

class FlightSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The demo is built once for all tests in this suite, so each test sees whatever earlier
        // tests left in its scene, ship and listener.
        workspace = new TestWorkspace("flight-scene");
        demo = new ObservedFlightDemo();
        // The outcome is kept rather than asserted here, so every test can fail on its own.
        setUpWorked = demo->setup();
    }

    static void TearDownTestSuite()
    {
        // The demo is deleted before the workspace, the reverse of their creation.
        delete demo;
        delete workspace;
    }

    void SetUp() override
    {
        // When setup failed, every test stops here before touching the demo's members.
        ASSERT_TRUE(setUpWorked);
    }

    static TestWorkspace*       workspace;
    static ObservedFlightDemo*  demo;
    static bool                 setUpWorked;
};

TestWorkspace* FlightSceneTest::workspace = nullptr;
ObservedFlightDemo* FlightSceneTest::demo = nullptr;
bool FlightSceneTest::setUpWorked = false;

TEST_F(FlightSceneTest, SetupBuildsTheWholeScene)
{
    Ogre::SceneManager* scene = demo->sceneManager;
    EXPECT_EQ("TerrainSceneManager", scene->getTypeName());

    Ogre::Light* lamp = scene->getLight("Lamp");
    EXPECT_EQ(Ogre::Light::LT_POINT, lamp->getType());
    EXPECT_EQ(FlightTuning::lampDiffuse, lamp->getDiffuseColour());
    EXPECT_EQ(FlightTuning::lampSpecular, lamp->getSpecularColour());
    EXPECT_EQ(FlightTuning::lampPosition, lamp->getPosition());
    EXPECT_EQ(FlightTuning::ambientLight, scene->getAmbientLight());

    EXPECT_TRUE(scene->isSkyBoxEnabled());
    EXPECT_EQ(FlightTuning::skyDistance, scene->getSkyBoxGenParameters().skyBoxDistance);
    // Compared with the no-terrain value returned by groundBelow.
    EXPECT_GT(groundBelow(scene, 0, 0), -1e9f) << "no terrain below the start";

    ASSERT_NE(nullptr, demo->character);
    EXPECT_EQ(scene->getSceneNode("Vorlan_fly"), demo->character->mainNode);
    EXPECT_EQ(FlightTuning::shipStart, demo->character->mainNode->getPosition());
    EXPECT_EQ("VLN-002.mesh", scene->getEntity("Vorlan_fly")->getMesh()->getName());

    ASSERT_NE(nullptr, demo->chaseCamera);
    EXPECT_EQ(FlightTuning::chaseTightness, demo->chaseCamera->tightness);
    for (const char* node : {"PlayerCam", "PlayerCam_target"})
        EXPECT_EQ(Ogre::Vector3::ZERO, scene->getSceneNode(node)->getPosition()) << node;
    EXPECT_EQ(scene->getSceneNode("PlayerCam"), demo->camera->getParentSceneNode());
    EXPECT_EQ(Ogre::Vector3::ZERO, demo->camera->getPosition());

    auto* listener = dynamic_cast<VorlanFrameListener*>(demo->frameListener);
    ASSERT_NE(nullptr, listener);
    EXPECT_EQ(demo->character, listener->character);
    EXPECT_EQ(demo->chaseCamera, listener->chaseCamera);
}

TEST_F(FlightSceneTest, TheLoadingBarFillsThroughLoadingAndTerrainThenLeaves)
{
    const Ogre::Real full = width("Core/LoadPanel/Bar");
    ASSERT_GT(full, 0);
    // The fill before the scene must be within 1% of loadingScriptShare times the full width.
    EXPECT_NEAR(FlightTuning::loadingScriptShare * full, demo->fillBeforeScene, 0.01f * full)
        << "all the groups of scripts";

    // The bar follows the terrain while it loads, stage by stage.
    ASSERT_GE(demo->fillsAtTerrainStages.size(), 2u);
    // Counted from the pre-scene fill, each terrain stage must strictly increase the bar.
    Ogre::Real previous = demo->fillBeforeScene;
    for (Ogre::Real fill : demo->fillsAtTerrainStages)
    {
        EXPECT_GT(fill, previous);
        previous = fill;
    }
    EXPECT_TRUE(demo->barShownAfterScene);
    // The fill must be within 0.1% of full, and never past it.
    EXPECT_NEAR(full, demo->fillAfterScene, 0.001f * full) << "two terrain loads fill the rest";
    EXPECT_LE(demo->fillAfterScene, full);
    EXPECT_FALSE(overlay("Core/LoadOverlay")->isVisible());
}

TEST_F(FlightSceneTest, TheFirstFrameShowsTheSceneWithoutLoadingBarOrStatistics)
{
    demo->root->renderOneFrame();
    EXPECT_FALSE(overlay("Core/LoadOverlay")->isVisible());
    Ogre::Overlay* statistics = overlay("Core/DebugOverlay");
    ASSERT_NE(nullptr, statistics);
    EXPECT_FALSE(statistics->isVisible());
    demo->window->writeContentsToFile("first-frame.png");
}

TEST_F(FlightSceneTest, TheRealTerrainLiftsTheShipTenUnitsAboveIt)
{
    Ogre::SceneManager* scene = demo->sceneManager;
    Ogre::SceneNode* ship = demo->character->mainNode;
    Ogre::FrameEvent still;
    // A zero-length frame moves nothing by speed, so only the terrain's lift can change the
    // height.
    still.timeSinceLastEvent = still.timeSinceLastFrame = 0;

    struct Case
    {
        Ogre::Real x, z;
        Ogre::Real heightAboveGround;   // where the ship is put
        Ogre::Real heightAfter;         // above the ground
    };
    // Each row gives a start height above the ground and the expected end height. 300 below ends
    // at 10 above, 3 above is also raised to 10, and 80 above stays at 80, so 10 acts as a floor.
    const Case cases[] = {
        {0, 0, -300, 10},
        {250, -400, 3, 10},
        {-300, 200, 80, 80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.z);
        const Ogre::Real ground = groundBelow(scene, c.x, c.z);
        ASSERT_GT(ground, -1e9f);
        ship->setPosition(c.x, ground + c.heightAboveGround, c.z);
        ASSERT_TRUE(demo->frameListener->frameStarted(still));
        EXPECT_NEAR(ground + c.heightAfter, ship->getPosition().y, 0.01f);
    }
}

TEST_F(FlightSceneTest, CSwitchesToTheCockpitAndFlyByCamerasAndBackToTheChase)
{
    auto* listener = dynamic_cast<VorlanFrameListener*>(demo->frameListener);
    ASSERT_NE(nullptr, listener);
    VorlanFlyCharacter& ship = *demo->character;
    Ogre::Camera& camera = *demo->camera;
    // 1/60 s per frame. With W held from the next line, the ship keeps flying forward through
    // every view.
    const Ogre::Real step = 1.0f / 60;
    ship.mainNode->setPosition(FlightTuning::shipStart + Ogre::Vector3(0, 60, 0));
    ship.mainNode->setOrientation(Ogre::Quaternion::IDENTITY);
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
    const auto flyAndLook = [&](int frames, const char* picture) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(demo->root->renderOneFrame(step));
        demo->window->writeContentsToFile(picture);
    };
    // This is a frustum test on the entity's world bounds, so "seen" means inside the view, not
    // unoccluded.
    const auto shipSeen = [&] { return camera.isVisible(demo->sceneManager->getEntity("Vorlan_fly")->getWorldBoundingBox(true)); };
    // Where the camera is, seen from the ship: ahead of it (+), behind it (-).
    const auto cameraAhead = [&] {
        const Ogre::Vector3 nose = ship.mainNode->getOrientation() * Ogre::Vector3::UNIT_Z;
        // This is the cosine between the nose and the direction to the camera: -1 means straight
        // behind and 1 straight ahead. Below -0.5 means more than 120° off the nose.
        return (camera.getDerivedPosition() - ship.mainNode->getPosition()).normalisedCopy().dotProduct(nose);
    };

    flyAndLook(90, "camera-chase.png");
    EXPECT_EQ(CameraViews::View::CHASE, listener->views.current());
    EXPECT_TRUE(shipSeen());
    EXPECT_LT(cameraAhead(), -0.5f) << "the chase camera trails the ship";

    // The cockpit: the view ahead from the nose, nothing of the ship in it.
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 0));
    flyAndLook(30, "camera-cockpit.png");
    EXPECT_EQ(CameraViews::View::COCKPIT, listener->views.current());
    EXPECT_FALSE(shipSeen()) << "no part of the ship, its tail least of all";
    // A cosine above 0.99 puts the camera within about 8° of the nose line.
    EXPECT_GT(cameraAhead(), 0.99f);

    // The fly-by camera waits ahead and beside the path, the ship in view.
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 0));
    flyAndLook(30, "camera-fly-by.png");
    EXPECT_EQ(CameraViews::View::FLY_BY, listener->views.current());
    EXPECT_TRUE(shipSeen());
    // A cosine above 0.2 puts the camera within about 78° of the nose, on the forward side.
    EXPECT_GT(cameraAhead(), 0.2f) << "seen from ahead of the ship";
    // The ship passes it; a second waiting point ahead of it takes over.
    const Ogre::Vector3 firstPoint = camera.getDerivedPosition();
    // 180 frames at 1/60 s give three seconds of flight.
    flyAndLook(180, "camera-fly-by-next.png");
    EXPECT_NE(firstPoint, camera.getDerivedPosition());
    EXPECT_TRUE(shipSeen());

    // The third C returns to the chase view without a frame in between. W is released afterwards
    // so later tests do not inherit the held key.
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 0));
    EXPECT_EQ(CameraViews::View::CHASE, listener->views.current());
    EXPECT_EQ(demo->chaseCamera->cameraNode, camera.getParentSceneNode());
    listener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
}

TEST_F(FlightSceneTest, AProgramFirstCompiledInFlightStopsTheNextFrameNamingItsFile)
{
    namespace fs = std::filesystem;
    fs::create_directories("late-program");
    // The source is deliberately invalid GLSL, so compiling it must fail.
    std::ofstream("late-program/late.frag") << "void main oops()\n{\n    gl_FragColor = vec4(1.0);\n}\n";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation("late-program", "FileSystem", "LateProgram");
    // The group is initialised before the program and material are created in it.
    groups.initialiseResourceGroup("LateProgram");

    // In flight, after the first frame, a ship is first drawn with a
    // material whose fragment program does not compile: the engine only
    // logs it, and the next frame does not start.
    demo->root->renderOneFrame();
    Ogre::HighLevelGpuProgramPtr program = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
        "Test/Late/Fragment", "LateProgram", "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    program->setSourceFile("late.frag");
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("Test/Late", "LateProgram");
    material->getTechnique(0)->getPass(0)->setFragmentProgram("Test/Late/Fragment");
    Ogre::Entity* late = demo->sceneManager->createEntity("LateShip", "VLN-002.mesh");
    late->setMaterial(material);
    demo->character->mainNode->attachObject(late);
    ASSERT_TRUE(program->hasCompileError());
    try
    {
        // This frame must throw an Ogre::Exception; if it returns, the test records a failure. The
        // caught description must name both the program and its source file.
        demo->root->renderOneFrame();
        ADD_FAILURE() << "the next frame started";
    }
    catch (const Ogre::Exception& e)
    {
        EXPECT_NE(std::string::npos, e.getDescription().find("The shader program Test/Late/Fragment does not "
                                                             "compile: its source is in late-program/late.frag"))
            << e.getDescription();
    }

    // Cleanup runs in reverse: detach and destroy the entity, drop the material and program
    // references before removing them, then destroy the group. The last frame shows that rendering
    // works again once the program is gone.
    demo->character->mainNode->detachObject(late);
    demo->sceneManager->destroyEntity(late);
    material.reset();
    Ogre::MaterialManager::getSingleton().remove("Test/Late", "LateProgram");
    program.reset();
    // The program may be registered with either manager, so each is checked before removing.
    for (Ogre::ResourceManager* programs : {static_cast<Ogre::ResourceManager*>(Ogre::GpuProgramManager::getSingletonPtr()),
                                             static_cast<Ogre::ResourceManager*>(Ogre::HighLevelGpuProgramManager::getSingletonPtr())})
        if (programs->resourceExists("Test/Late/Fragment", "LateProgram"))
            programs->remove("Test/Late/Fragment", "LateProgram");
    groups.destroyResourceGroup("LateProgram");
    EXPECT_NO_THROW(demo->root->renderOneFrame()) << "with the program gone";
}

namespace
{
    // Where a ship is, to the bit.
    struct ShipPose
    {
        Ogre::Vector3     position;
        Ogre::Quaternion  orientation;

        bool operator==(const ShipPose& other) const
        {
            // Bytes are compared, not values: poses count as equal only if every float matches to
            // the bit.
            return std::memcmp(&position, &other.position, sizeof position) == 0 &&
                   std::memcmp(&orientation, &other.orientation, sizeof orientation) == 0;
        }
    };

    std::ostream& operator<<(std::ostream& out, const ShipPose& pose)
    {
        return out << pose.position << " " << pose.orientation;
    }

    ShipPose poseOf(const Ogre::SceneNode* node)
    {
        return {node->getPosition(), node->getOrientation()};
    }

    ShipPose poseOf(const GhostFlight::Pose& pose)
    {
        return {pose.position, pose.orientation};
    }

    // A flight file made for the ghost, and its replay by the flight
    // controls on the real terrain: every kind of event that flies (and
    // some that do not), ragged and empty time steps, the terrain's lift.
    struct ReplayedFlight
    {
        FlightRecording                 flight;
        std::vector<Ogre::Real>         times;      // recorded seconds after each step
        std::map<std::size_t, ShipPose> replayed;   // the replay's pose after each number of steps

        // Requires at least one step; the flight built below has ten.
        Ogre::Real total() const { return times.back(); }
    };

    ReplayedFlight replayedFlight(FlightDemoUnderTest& demo, VorlanFrameListener& listener)
    {
        using E = FlightRecording::Event;
        // Axis and button numbers come from the listener's own pad layout, so the events map to
        // the same controls.
        const PadLayout& pad = listener.pad.layout;
        // A mouse move carries its button state as a bit mask; this sets the right button's bit.
        const int RIGHT_BUTTON = 1 << OIS::MB_Right;
        struct Step
        {
            Ogre::Real      seconds;
            std::vector<E>  events;
        };
        // Running times are 0.016, 0.0333, 0.0333 (zero step), 0.8333, 0.8543, 1.1043, 1.1203,
        // 2.1203, 2.1533 and 2.8533 s.
        const Step steps[] = {
            {0.016f,  {{E::KEY_DOWN, OIS::KC_W}, {E::KEY_DOWN, OIS::KC_E}}},
            {0.0173f, {{E::MOUSE_MOVE, 0, 12, -4, 0}}},
            {0,       {{E::KEY_DOWN, OIS::KC_H}, {E::MOUSE_DOWN, OIS::MB_Left, 0, 0, 1}}},
            {0.5f,    {{E::PAD_AXIS, pad.yawAxis, 25000}, {E::MOUSE_MOVE, 0, 30, 30, RIGHT_BUTTON}}},
            {0.021f,  {{E::PAD_DOWN, pad.climbButton}, {E::KEY_UP, OIS::KC_E}, {E::PAD_DOWN, pad.hudButton}}},
            {0.25f,   {{E::PAD_AXIS, pad.forwardAxis, -32000}, {E::PAD_UP, pad.climbButton}}},
            {0.016f,  {{E::KEY_DOWN, OIS::KC_A}, {E::MOUSE_MOVE, 0, -20, 6, 0}}},
            {1.0f,    {{E::KEY_UP, OIS::KC_W}, {E::PAD_AXIS, pad.yawAxis, 0}, {E::KEY_DOWN, OIS::KC_G}}},
            {0.033f,  {{E::KEY_UP, OIS::KC_A}, {E::KEY_DOWN, OIS::KC_E}, {E::PAD_AXIS, pad.forwardAxis, 0}}},
            {0.7f,    {}},
        };

        // Low over the valley, turned: E sinks it onto the ground, which lifts it.
        ReplayedFlight made;
        Ogre::SceneNode* ship = demo.character->mainNode;
        // A known pose is set before the snapshot, so the recording starts exactly here.
        ship->setPosition(120, 45, -80);
        ship->setOrientation(Ogre::Quaternion(Ogre::Degree(-35), Ogre::Vector3::UNIT_Y));
        made.flight.program = "test";
        made.flight.terrain = listener.tape.terrain;
        made.flight.start = listener.snapshot();
        Ogre::Real time = 0;
        for (const Step& step : steps)
        {
            made.flight.events.insert(made.flight.events.end(), step.events.begin(), step.events.end());
            // Each frame stores where its events end in the running list (a cumulative count) and
            // its own length in seconds.
            made.flight.frames.push_back({made.flight.events.size(), step.seconds});
            time += step.seconds;   // summed as the flights sum it
            made.times.push_back(time);
        }

        // The replay, a frame for each recorded step; an empty step is
        // taken in the frame before it, its pose not seen alone.
        listener.tape.replay(made.flight);
        Ogre::FrameEvent event;
        for (const Step& step : steps)
        {
            event.timeSinceLastEvent = event.timeSinceLastFrame = step.seconds;
            EXPECT_TRUE(listener.frameStarted(event));
            // Keyed by steps flown so far. When a step is taken together with the one before it,
            // that step's key is never written, which the race test checks for.
            made.replayed[listener.tape.framesFlown()] = poseOf(ship);
        }
        // After one frame per step, every recorded step has been flown.
        EXPECT_EQ(made.flight.frames.size(), listener.tape.framesFlown());
        event.timeSinceLastEvent = event.timeSinceLastFrame = 0.016f;
        // One extra frame must end the replay.
        EXPECT_TRUE(listener.frameStarted(event));
        EXPECT_FALSE(listener.tape.isReplaying());
        return made;
    }
}

TEST_F(FlightSceneTest, AtEveryRecordedTimeTheGhostIsWhereTheReplayIsAtAnyFrameRate)
{
    auto* listener = dynamic_cast<VorlanFrameListener*>(demo->frameListener);
    ASSERT_NE(nullptr, listener);
    ReplayedFlight race = replayedFlight(*demo, *listener);
    const FlightRecording& flight = race.flight;
    const std::vector<Ogre::Real>& times = race.times;
    std::map<std::size_t, ShipPose>& replayed = race.replayed;
    // The first and last poses must differ; otherwise matching them would prove nothing.
    ASSERT_FALSE(replayed.begin()->second == replayed.rbegin()->second);
    // 144 Hz and 20 Hz frames, and 0.3 s frames that pass several recorded times at once (0.6 s
    // passes 0.0333 through 0.8543).
    for (Ogre::Real frame : {1.0f / 144, 1.0f / 20, 0.3f})
    {
        SCOPED_TRACE(::testing::Message() << "frames of " << frame << " s");
        GhostFlight ghost;
        ghost.start(flight, "race.flight", demo->sceneManager, listener->tape.terrain);
        ASSERT_TRUE(ghost.isFlying());
        EXPECT_EQ((ShipPose{flight.start.shipPosition, flight.start.shipOrientation}), poseOf(ghost.poseAt(0)));
        std::size_t checked = 0;
        // The clock runs one frame past the total, so the ghost reaches its final pose.
        for (Ogre::Real clock = 0; clock < race.total() + frame; clock += frame)
        {
            ghost.update(frame, Ogre::Vector3::ZERO);
            // The translucent ship is where the wall clock has the ghost.
            const GhostFlight::Pose now = ghost.poseAt(ghost.clock());
            EXPECT_TRUE(ghost.ship()->mainNode->getPosition().positionEquals(now.position, 1e-3f));
            // The absolute dot product is compared, because q and -q are the same rotation.
            EXPECT_GT(std::fabs(ghost.ship()->mainNode->getOrientation().Dot(now.orientation)), 1 - 1e-6f);
            // The recorded times the clock has passed, to the bit.
            for (; checked < times.size() && times[checked] <= ghost.clock(); ++checked)
            {
                if (replayed.count(checked + 1))
                {
                    EXPECT_EQ(replayed[checked + 1], poseOf(ghost.poseAt(times[checked]))) << "step " << checked + 1;
                }
            }
        }
        // All ten recorded times must have been passed.
        EXPECT_EQ(times.size(), checked);
        EXPECT_EQ(replayed.rbegin()->second, poseOf(ghost.ship()->mainNode)) << "at its end it waits there";
    }

    // Between two recorded steps, on the way from one to the other.
    GhostFlight ghost;
    ghost.start(flight, "race.flight", demo->sceneManager, listener->tape.terrain);
    // times[3] and times[4] end steps 4 and 5, whose poses are replayed[4] and replayed[5]. A
    // quarter of the way is about 0.8386 s, between 0.8333 and 0.8543.
    const Ogre::Real from = times[3], to = times[4];
    const GhostFlight::Pose between = ghost.poseAt(from + (to - from) / 4);
    const Ogre::Vector3 expected = replayed[4].position + (replayed[5].position - replayed[4].position) / 4;
    EXPECT_TRUE(between.position.positionEquals(expected, 1e-3f)) << between.position << " not " << expected;
}

TEST_F(FlightSceneTest, TheDisplayShowsTheGhostsDistanceAndWhetherTheShipIsAheadOrBehind)
{
    auto* listener = dynamic_cast<VorlanFrameListener*>(demo->frameListener);
    ASSERT_NE(nullptr, listener);
    const ReplayedFlight race = replayedFlight(*demo, *listener);
    const FlightRecording& flight = race.flight;
    Ogre::OverlayElement* line = Ogre::OverlayManager::getSingleton().getOverlayElement("Vorlan/Hud/Ghost");
    // The listener's own ghost is used, so rendered frames update the display line.
    GhostFlight& ghost = listener->ghost;
    ghost.start(flight, "race.flight", demo->sceneManager, listener->tape.terrain);
    Ogre::SceneNode* ship = demo->character->mainNode;

    // Where the ghost ends: the user is ahead of it while it is on its way.
    ship->setPosition(race.replayed.rbegin()->second.position);
    ASSERT_TRUE(demo->root->renderOneFrame(0.5f));
    const Ogre::Vector3 ghostAt = ghost.ship()->mainNode->getPosition();
    // The distance is measured between the two ships' positions.
    EXPECT_FLOAT_EQ(ghostAt.distance(ship->getPosition()), ghost.distance());
    EXPECT_TRUE(ghost.userAhead());
    EXPECT_EQ(GhostFlight::statusOf(ghost.distance(), true), ghost.status());
    // The status must begin with the distance rounded to the nearest whole number.
    EXPECT_EQ(0u, ghost.status().find("Ghost " + std::to_string(std::lround(ghost.distance())) + " away, you are ahead"));
    EXPECT_EQ(ghost.status(), line->getCaption().asUTF8());
    EXPECT_TRUE(line->isVisible());

    // Back at its start: behind it.
    ship->setPosition(flight.start.shipPosition + Ogre::Vector3(0, 30, 0));
    ASSERT_TRUE(demo->root->renderOneFrame(0.5f));
    EXPECT_FALSE(ghost.userAhead());
    EXPECT_EQ("Ghost " + std::to_string(std::lround(ghost.distance())) + " away, you are behind", ghost.status());

    // Stopping hides the line and leaves the status empty.
    ghost.stop();
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ("", ghost.status());
}

TEST_F(FlightSceneTest, GRacesTheNewestFlightFileTranslucentAndGAgainTakesItAway)
{
    auto* listener = dynamic_cast<VorlanFrameListener*>(demo->frameListener);
    ASSERT_NE(nullptr, listener);
    const FlightRecording flight = replayedFlight(*demo, *listener).flight;
    namespace fs = std::filesystem;
    GhostFlight& ghost = listener->ghost;
    const auto pressG = [&] {
        listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_G, 0));
        listener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_G, 0));
    };
    // .flight files are cleared from the working directory, so the first G finds none.
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        if (entry.path().extension() == ".flight")
            fs::remove(entry.path());

    pressG();
    EXPECT_FALSE(ghost.isFlying()) << "no flight file to race";

    FlightRecording older = flight;
    // The older flight keeps two steps, with events cut to where the second step ends.
    older.frames.resize(2);
    older.events.resize(older.frames.back().eventsEnd);
    ASSERT_EQ("flight_1.flight", FlightFile::writeNext(older));
    ASSERT_EQ("flight_2.flight", FlightFile::writeNext(flight));
    // flight_1 is dated five seconds before flight_2, so their order is unambiguous even when both
    // were written within the same instant.
    fs::last_write_time("flight_1.flight", fs::last_write_time("flight_2.flight") - std::chrono::seconds(5));

    // The user's ship beside the ghost's start, facing as it does, still.
    Ogre::SceneNode* ship = demo->character->mainNode;
    ship->setOrientation(flight.start.shipOrientation);
    // The offset is given in the ghost's frame, so the user's ship sits beside its start whatever
    // the recorded heading.
    ship->setPosition(flight.start.shipPosition + flight.start.shipOrientation * Ogre::Vector3(-25, 15, -70));
    // The chase camera is put straight into its resting place, so the picture is not taken
    // mid-catch-up.
    demo->chaseCamera->cameraNode->setPosition(ship->convertLocalToWorldPosition(FlightTuning::cameraOffset));
    demo->chaseCamera->targetNode->setPosition(ship->convertLocalToWorldPosition(FlightTuning::sightOffset));
    pressG();
    ASSERT_TRUE(ghost.isFlying());
    EXPECT_EQ("flight_2.flight", ghost.fileName());
    // Twelve frames at 60 Hz let the ghost fly 0.2 s before the picture.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(demo->root->renderOneFrame(1.0f / 60));
    demo->window->writeContentsToFile("ghost.png");

    // The ghost's ship is drawn see-through, over the scene; the user's is solid.
    Ogre::Entity* translucent = demo->sceneManager->getEntity("Vorlan_ghost");
    for (Ogre::SubEntity* part : translucent->getSubEntities())
    {
        SCOPED_TRACE(part->getMaterialName());
        EXPECT_EQ(0u, part->getMaterialName().find("Vorlan/Ghost/"));
        const Ogre::Pass* pass = part->getMaterial()->getBestTechnique()->getPass(0);
        EXPECT_TRUE(pass->isTransparent());
        // Without depth writes, the ghost hides nothing drawn behind it.
        EXPECT_FALSE(pass->getDepthWriteEnabled());
    }
    EXPECT_FALSE(demo->sceneManager->getEntity("Vorlan_fly")->getSubEntity(0)->getMaterial()->isTransparent());
    EXPECT_TRUE(demo->sceneManager->hasParticleSystem("jetEngine"));
    EXPECT_TRUE(demo->sceneManager->hasParticleSystem("jetEngine_ghost"));

    // The second G removes the ghost's node, entity and jet but leaves the user's jet.
    pressG();
    EXPECT_FALSE(ghost.isFlying());
    EXPECT_FALSE(demo->sceneManager->hasSceneNode("Vorlan_ghost"));
    EXPECT_FALSE(demo->sceneManager->hasEntity("Vorlan_ghost"));
    EXPECT_FALSE(demo->sceneManager->hasParticleSystem("jetEngine_ghost"));
    EXPECT_TRUE(demo->sceneManager->hasParticleSystem("jetEngine"));

    // Again and again: nothing of the one before is in the way.
    pressG();
    EXPECT_TRUE(ghost.isFlying());
    pressG();
    EXPECT_FALSE(ghost.isFlying());
    fs::remove("flight_1.flight");
    fs::remove("flight_2.flight");
}
