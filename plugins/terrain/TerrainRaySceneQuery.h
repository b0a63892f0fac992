#ifndef TERRAIN_RAY_SCENE_QUERY_H
#define TERRAIN_RAY_SCENE_QUERY_H

#include <OgreSceneQuery.h>

class TerrainSceneManager;

// Reports a terrain hit as a world fragment before any movable, so a
// caller that reads the first entry of an unsorted result gets the ground;
// then the movables the Octree manager's query would report. Terrain tiles
// carry no query flags and are never reported.
class TerrainRaySceneQuery : public Ogre::RaySceneQuery
{
public:
    explicit TerrainRaySceneQuery(TerrainSceneManager* creator);

    void execute(Ogre::RaySceneQueryListener* listener) override;
    using Ogre::RaySceneQuery::execute;

private:
    // False once the listener asks to stop.
    bool reportMovables(const Ogre::SceneNode* node, const Ogre::SceneNode* skipped,
                        Ogre::RaySceneQueryListener* listener);
    bool reportable(const Ogre::MovableObject* object) const;

    WorldFragment fragment;                             // handed to listeners; reused
};

#endif
