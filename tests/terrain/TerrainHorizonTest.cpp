// Tiles that nearer ground hides are left out of the frame, and the
// picture stays the same to the last pixel: from low behind the hill, some
// are; from above, or from a camera whose near plane cuts the ground, none.
#include "TerrainEngine.h"
#include "TerrainFixtures.h"

#include <Ogre.h>
#include <Terrain/OgreTerrain.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
struct View
{
    const char* name;
    float       back;          // from the hill's top, away from where the camera looks
    float       above;         // over the ground under the camera
    float       nearClip;
    bool        hides;         // some tiles are left out
};

size_t hiddenTiles()
{
    size_t hidden = 0;
    TerrainEngine::scene()->getOption("HiddenTiles", &hidden);
    return hidden;
}

size_t differingBytes(const Ogre::Image& a, const Ogre::Image& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.getSize(); ++i)
        differing += a.getData()[i] != b.getData()[i];
    return differing;
}

// The fixture's one hill, by its heights.
Ogre::Vector3 hillTop(Ogre::Terrain* terrain)
{
    Ogre::Vector3 top(0, -1e9f, 0);
    for (float x = -1000; x <= 1000; x += 25)
        for (float z = -1000; z <= 1000; z += 25)
        {
            const float height = terrain->getHeightAtWorldPosition(x, 0, z);
            if (height > top.y)
                top = Ogre::Vector3(x, height, z);
        }
    return top;
}
}

TEST(TerrainHorizon, HiddenTilesAreLeftOutAndThePictureIsTheSame)
{
    // Tiles an eighth of the terrain's side, so that the hill hides some whole.
    const std::string folder = TerrainEngine::fixture("small-tiles");
    std::filesystem::create_directories(folder);
    fixtures::Keys keys = fixtures::goodKeys();
    keys["TileSize"] = "17";
    keys["MaxPixelError"] = "1";
    fixtures::writeText(folder + "/small-tiles.cfg", fixtures::describe(keys));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "TerrainSmallTiles");
    Ogre::SceneManager* scene = TerrainEngine::scene();
    scene->setWorldGeometry("small-tiles.cfg");
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    Ogre::RenderWindow* window = TerrainEngine::app().window;
    window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    Ogre::Terrain* terrain = TerrainEngine::terrain();
    Ogre::Camera* camera = TerrainEngine::app().camera;
    const Ogre::Real nearClip = camera->getNearClipDistance();

    // The camera looks across the hill's top towards the terrain's far side.
    const Ogre::Vector3 top = hillTop(terrain);
    const Ogre::Vector3 across = (Ogre::Vector3(0, 0, 0) - Ogre::Vector3(top.x, 0, top.z)).normalisedCopy();
    const View views[] = {
        {"low behind the hill", 300, 40, 1, true},
        {"from above", 300, 1500, 1, false},
        {"near plane cutting the ground", 300, 15, 40, false},
    };
    for (const View& view : views)
    {
        SCOPED_TRACE(view.name);
        Ogre::Vector3 eye = top - across * view.back;
        eye.y = terrain->getHeightAtWorldPosition(eye) + view.above;
        camera->setNearClipDistance(view.nearClip);
        camera->setPosition(eye);
        camera->lookAt(top + across * 500 + Ogre::Vector3(0, view.above > 100 ? -top.y : 0, 0));

        bool on = false;
        scene->setOption("HorizonCulling", &on);
        TerrainEngine::app().renderFrames(2);
        const Ogre::Image whole = TerrainEngine::screenshot();
        EXPECT_EQ(0u, hiddenTiles());

        on = true;
        scene->setOption("HorizonCulling", &on);
        TerrainEngine::app().renderFrames(2);
        Ogre::Image culled = TerrainEngine::screenshot();
        EXPECT_EQ(view.hides, hiddenTiles() > 0) << hiddenTiles() << " tiles left out";
        EXPECT_EQ(0u, differingBytes(whole, culled));
        if (view.hides)
            culled.save("terrain_horizon.png");
    }
    camera->setNearClipDistance(nearClip);
    scene->clearScene();
}
