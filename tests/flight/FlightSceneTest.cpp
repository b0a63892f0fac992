// The whole flight demo on its real media, brought up once for the program.
#include "CameraViews.h"
#include "ChaseCamera.h"
#include "ExampleFrameListener.h"
#include "FlightDemoUnderTest.h"
#include "FlightTuning.h"
#include "GroupRecorder.h"
#include "TestWorkspace.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <gtest/gtest.h>

#include <OgreHighLevelGpuProgramManager.h>

#include <filesystem>
#include <fstream>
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
        return Ogre::OverlayManager::getSingleton().getOverlayElement(element, false)->getWidth();
    }

    // Saves what the window shows now, without changing what is on screen.
    void savePicture(Ogre::RenderWindow* window, const char* file)
    {
        window->update(false);
        window->writeContentsToFile(file);
        window->swapBuffers();
    }

    // Notes what the loading screen shows on either side of the scene's
    // creation and during the terrain's stages, with pictures of it.
    class ObservedFlightDemo : public FlightDemoUnderTest
    {
    public:
        Ogre::Real               fillBeforeScene = -1;   // the bar's fill when the scene starts
        Ogre::Real               fillAfterScene = -1;    // ... and when it is built
        bool                     barShownAfterScene = false;
        std::vector<Ogre::Real>  fillsAtTerrainStages;

    protected:
        void createScene() override
        {
            fillBeforeScene = width("Core/LoadPanel/Bar/Progress");
            savePicture(window, "loading.png");

            // The terrain's loading stages, after the loading bar has drawn
            // each one, with a picture of the first.
            GroupRecorder stages;
            stages.onEvent = [this](const GroupRecorder::Event& event) {
                if (event.kind != "stage end")
                    return;
                fillsAtTerrainStages.push_back(width("Core/LoadPanel/Bar/Progress"));
                if (fillsAtTerrainStages.size() == 1)
                    savePicture(window, "loading-terrain.png");
            };
            stages.start();
            FlightDemoUnderTest::createScene();
            stages.stop();

            fillAfterScene = width("Core/LoadPanel/Bar/Progress");
            barShownAfterScene = overlay("Core/LoadOverlay")->isVisible();
        }
    };

    Ogre::Real groundBelow(Ogre::SceneManager* scene, Ogre::Real x, Ogre::Real z)
    {
        Ogre::RaySceneQuery* probe = scene->createRayQuery(
            Ogre::Ray(Ogre::Vector3(x, 10000, z), Ogre::Vector3::NEGATIVE_UNIT_Y));
        Ogre::RaySceneQueryResult& hits = probe->execute();
        Ogre::Real ground = hits.empty() || !hits.front().worldFragment
                                ? -1e9f
                                : hits.front().worldFragment->singleIntersection.y;
        scene->destroyQuery(probe);
        return ground;
    }
}

class FlightSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        workspace = new TestWorkspace("flight-scene");
        demo = new ObservedFlightDemo();
        setUpWorked = demo->setup();
    }

    static void TearDownTestSuite()
    {
        delete demo;
        delete workspace;
    }

    void SetUp() override
    {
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
    EXPECT_NEAR(FlightTuning::loadingScriptShare * full, demo->fillBeforeScene, 0.01f * full)
        << "all the groups of scripts";

    // The bar follows the terrain while it loads, stage by stage.
    ASSERT_GE(demo->fillsAtTerrainStages.size(), 2u);
    Ogre::Real previous = demo->fillBeforeScene;
    for (Ogre::Real fill : demo->fillsAtTerrainStages)
    {
        EXPECT_GT(fill, previous);
        previous = fill;
    }
    EXPECT_TRUE(demo->barShownAfterScene);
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
    still.timeSinceLastEvent = still.timeSinceLastFrame = 0;

    struct Case
    {
        Ogre::Real x, z;
        Ogre::Real heightAboveGround;   // where the ship is put
        Ogre::Real heightAfter;         // above the ground
    };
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
    const Ogre::Real step = 1.0f / 60;
    ship.mainNode->setPosition(FlightTuning::shipStart + Ogre::Vector3(0, 60, 0));
    ship.mainNode->setOrientation(Ogre::Quaternion::IDENTITY);
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
    const auto flyAndLook = [&](int frames, const char* picture) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(demo->root->renderOneFrame(step));
        demo->window->writeContentsToFile(picture);
    };
    const auto shipSeen = [&] { return camera.isVisible(demo->sceneManager->getEntity("Vorlan_fly")->getWorldBoundingBox(true)); };
    // Where the camera is, seen from the ship: ahead of it (+), behind it (-).
    const auto cameraAhead = [&] {
        const Ogre::Vector3 nose = ship.mainNode->getOrientation() * Ogre::Vector3::UNIT_Z;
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
    EXPECT_GT(cameraAhead(), 0.99f);

    // The fly-by camera waits ahead and beside the path, the ship in view.
    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 0));
    flyAndLook(30, "camera-fly-by.png");
    EXPECT_EQ(CameraViews::View::FLY_BY, listener->views.current());
    EXPECT_TRUE(shipSeen());
    EXPECT_GT(cameraAhead(), 0.2f) << "seen from ahead of the ship";
    // The ship passes it; a second waiting point ahead of it takes over.
    const Ogre::Vector3 firstPoint = camera.getDerivedPosition();
    flyAndLook(180, "camera-fly-by-next.png");
    EXPECT_NE(firstPoint, camera.getDerivedPosition());
    EXPECT_TRUE(shipSeen());

    listener->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 0));
    EXPECT_EQ(CameraViews::View::CHASE, listener->views.current());
    EXPECT_EQ(demo->chaseCamera->cameraNode, camera.getParentSceneNode());
    listener->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
}

TEST_F(FlightSceneTest, AProgramFirstCompiledInFlightStopsTheNextFrameNamingItsFile)
{
    namespace fs = std::filesystem;
    fs::create_directories("late-program");
    std::ofstream("late-program/late.frag") << "void main oops()\n{\n    gl_FragColor = vec4(1.0);\n}\n";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation("late-program", "FileSystem", "LateProgram");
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
        demo->root->renderOneFrame();
        ADD_FAILURE() << "the next frame started";
    }
    catch (const Ogre::Exception& e)
    {
        EXPECT_NE(std::string::npos, e.getDescription().find("The shader program Test/Late/Fragment does not "
                                                             "compile: its source is in late-program/late.frag"))
            << e.getDescription();
    }

    demo->character->mainNode->detachObject(late);
    demo->sceneManager->destroyEntity(late);
    material.reset();
    Ogre::MaterialManager::getSingleton().remove("Test/Late", "LateProgram");
    program.reset();
    for (Ogre::ResourceManager* programs : {static_cast<Ogre::ResourceManager*>(Ogre::GpuProgramManager::getSingletonPtr()),
                                             static_cast<Ogre::ResourceManager*>(Ogre::HighLevelGpuProgramManager::getSingletonPtr())})
        if (programs->resourceExists("Test/Late/Fragment", "LateProgram"))
            programs->remove("Test/Late/Fragment", "LateProgram");
    groups.destroyResourceGroup("LateProgram");
    EXPECT_NO_THROW(demo->root->renderOneFrame()) << "with the program gone";
}
