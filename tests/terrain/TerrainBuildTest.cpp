#include "TerrainEngine.h"
#include "TerrainFixtures.h"

#include <Ogre.h>
#include <Terrain/OgreTerrain.h>

TEST(TerrainBuild, ScreenshotFromAboveShowsTerrain)
{
    Ogre::SceneManager* scene = TerrainEngine::scene();
    scene->setWorldGeometry("terrain.cfg");
    ASSERT_NE(nullptr, TerrainEngine::terrain());

    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Light* lamp = scene->createLight("Lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setPosition(0, 500, 0);

    Ogre::Camera* camera = TerrainEngine::app().camera;
    camera->setPosition(0, 1800, 1200);
    camera->lookAt(0, 0, 0);
    camera->setFarClipDistance(10000);
    TerrainEngine::app().window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    TerrainEngine::app().renderFrames(3);
    TerrainEngine::app().window->writeContentsToFile("terrain_above.png");
    scene->destroyLight(lamp);
}
