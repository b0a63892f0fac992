#ifndef TERRAIN_ENGINE_H
#define TERRAIN_ENGINE_H

#include "TestEngine.h"

#include <string>

namespace Ogre
{
class Image;
class Terrain;
}

// The test program's engine: the window from the saved render settings and
// the scene manager the demo asks for, ST_EXTERIOR_CLOSE, which
// plugins.cfg's terrain plug-in provides. The terrain files the tests use
// are made once, in the group "TerrainFixtures".
class TerrainEngine : public TestEngine
{
public:
    TerrainEngine();

    static Ogre::SceneManager*  scene();
    static Ogre::Terrain*       terrain();     // the scene's terrain; null when none
    static std::string          fixture(const std::string& name);  // path of a fixture file
    static Ogre::Image          screenshot();  // the window's last frame

protected:
    std::unique_ptr<TestApplication> makeApplication() override;
    void started() override;
    void stopping() override;
};

#endif
