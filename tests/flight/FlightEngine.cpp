/*
 * Registers the flight test engine. Each application it makes gets a scene builder that creates,
 * in code, a dart mesh named "VLN-002.mesh" and a particle template named "JetEngineB", so the
 * flight classes find both without the demo's media. SceneTest gives each test a scene manager of
 * its own on the engine's root and frees it afterwards. expectNear compares vectors one component
 * at a time, reporting both whole vectors on any miss.
 */
#include "FlightEngine.h"

#include <Ogre.h>

namespace
{
    // The constant exists only so that the registration runs when this file's statics are
    // initialised.
    const auto engine = TestEngine::add<FlightEngine>();

    // A small dart pointing along +Z, standing in for the ship's mesh.
    void makeShipMesh(Ogre::SceneManager* scene)
    {
        Ogre::ManualObject* dart = scene->createManualObject();
        dart->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        dart->position(0, 0, 20);
        dart->position(-10, 0, -10);
        dart->position(10, 0, -10);
        // The fourth point raises a ridge above the flat base triangle, so the dart has a top as
        // well as a bottom.
        dart->position(0, 5, -10);
        dart->triangle(0, 1, 2);
        dart->triangle(0, 3, 1);
        dart->triangle(0, 2, 3);
        dart->end();
        // The mesh outlives the manual object, so the object can be destroyed at once and the name
        // stays usable for entities.
        dart->convertToMesh("VLN-002.mesh");
        scene->destroyManualObject(dart);
    }

    // A jet that emits at once, so that a cleared jet is plain to see.
    void makeJetTemplate()
    {
        Ogre::ParticleSystem* jet = Ogre::ParticleSystemManager::getSingleton().createTemplate(
            "JetEngineB", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        jet->setDefaultDimensions(2, 2);
        Ogre::ParticleEmitter* nozzle = jet->addEmitter("Point");
        // At 500 per second, each particle living one second, a running jet holds about 500
        // particles.
        nozzle->setEmissionRate(500);
        nozzle->setTimeToLive(1);
        nozzle->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Z);
    }
}

FlightEngine::FlightEngine() : TestEngine("flight", "# the tests add their own locations\n") {}

std::unique_ptr<TestApplication> FlightEngine::makeApplication()
{
    // Only the base application's scene builder is replaced, so everything else the base sets up
    // is kept.
    std::unique_ptr<TestApplication> application = TestEngine::makeApplication();
    application->sceneBuilder = [](TestApplication& app) {
        makeShipMesh(app.sceneManager);
        makeJetTemplate();
    };
    return application;
}

void SceneTest::SetUp()
{
    scene = FlightEngine::app().root->createSceneManager("DefaultSceneManager");
}

void SceneTest::TearDown()
{
    FlightEngine::app().root->destroySceneManager(scene);
}

void expectNear(const Ogre::Vector3& expected, const Ogre::Vector3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "expected " << expected << ", got " << actual;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "expected " << expected << ", got " << actual;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "expected " << expected << ", got " << actual;
}
