#include "TerrainEngine.h"

#include "TerrainFixtures.h"

#include <Ogre.h>

#include <filesystem>

namespace
{
const auto engine = TestEngine::add<TerrainEngine>();
std::string fixtureFolder;

class TerrainApplication : public TestApplication
{
protected:
    void chooseSceneManager() override
    {
        sceneManager = createSceneManager(Ogre::ST_EXTERIOR_CLOSE, Ogre::BLANKSTRING);
    }
};

// Every file the tests load, made with the engine's image codecs.
void makeFixtures()
{
    using namespace fixtures;
    writeRawHeightmap(fixtureFolder + "/hills.raw", 129, 2, hill);
    writeRawHeightmap(fixtureFolder + "/hills8.raw", 129, 1, hill);
    writeImageHeightmap(fixtureFolder + "/hills.png", 129, hill);
    writeImageHeightmap(fixtureFolder + "/small.png", 65, hill);
    writeColourTexture(fixtureFolder + "/colour.png", 64);
    writeDetailTexture(fixtureFolder + "/detail.png", 32);
    writeText(fixtureFolder + "/broken.png", "not an image at all");
    writeText(fixtureFolder + "/short.raw", std::string(1000, '\x10'));
    writeText(fixtureFolder + "/terrain.cfg", describe(goodKeys()));
}
}

TerrainEngine::TerrainEngine() : TestEngine("terrain", "# the tests add their own locations\n") {}

Ogre::SceneManager* TerrainEngine::scene()
{
    return app().sceneManager;
}

Ogre::Terrain* TerrainEngine::terrain()
{
    Ogre::Terrain* terrain = nullptr;
    scene()->getOption("Terrain", &terrain);
    return terrain;
}

std::string TerrainEngine::fixture(const std::string& name)
{
    return fixtureFolder + "/" + name;
}

Ogre::Image TerrainEngine::screenshot()
{
    Ogre::RenderWindow* window = app().window;
    Ogre::Image shot(Ogre::PF_BYTE_RGB, window->getWidth(), window->getHeight());
    window->copyContentsToMemory(shot.getPixelBox(), shot.getPixelBox());
    return shot;
}

std::unique_ptr<TestApplication> TerrainEngine::makeApplication()
{
    auto application = std::make_unique<TerrainApplication>();
    application->listenerMaker = [](TestApplication&) {};
    return application;
}

void TerrainEngine::started()
{
    fixtureFolder = workspace().file("fixtures");
    std::filesystem::create_directories(fixtureFolder);
    makeFixtures();
    // More files are written later by the tests that need broken ones; a
    // location is indexed when it is added, so they go in folders of their own.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(fixtureFolder, "FileSystem", "TerrainFixtures");
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("TerrainFixtures");
}

void TerrainEngine::stopping()
{
    // The engine's shutdown releases a terrain still in place.
    scene()->setWorldGeometry("terrain.cfg");
}
