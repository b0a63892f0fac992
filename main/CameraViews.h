#ifndef CAMERA_VIEWS_H
#define CAMERA_VIEWS_H

#include <OgrePrerequisites.h>
#include <OgreVector.h>

class ChaseCamera;
class VorlanFlyCharacter;

// What the flight is seen from. C (or the pad's X) cycles the views: the
// chase camera trailing the ship, a cockpit view from the ship's nose, and
// a fly-by camera that waits at a point ahead on the ship's path, turns to
// follow the ship as it passes, and once the ship is past moves on to the
// next point ahead. Only the view: nothing of the flight depends on it, and
// a flight file does not hold it.
class CameraViews
{
public:
    enum class View { CHASE, COCKPIT, FLY_BY };

    CameraViews();
    ~CameraViews();                        // takes its nodes out of the scene

    // The next view; the camera moves onto it at once.
    void cycle(Ogre::Camera& camera, ChaseCamera* chase, const VorlanFlyCharacter& ship);
    // Once a frame, after the flight's steps: the cockpit and fly-by
    // cameras follow the ship as it is now.
    void update(const VorlanFlyCharacter& ship);

    View                 current() const { return view; }
    static const char*   nameOf(View view);  // "chase", "cockpit", "fly-by"

private:
    void placeFlyBy(const VorlanFlyCharacter& ship);   // the next waiting point, ahead on the path

    View                 view;
    Ogre::SceneManager*  scene;            // where its nodes are; null until the first cycle
    Ogre::SceneNode*     cockpit;          // at the ship's nose, facing where the ship faces
    Ogre::SceneNode*     flyBy;            // a waiting point, turned towards the ship
    Ogre::Vector3        noseOffset;       // the cockpit camera in the ship's frame, just ahead of the hull
    Ogre::Camera*        camera;           // the camera the views carry; not owned
    Ogre::RaySceneQuery* groundProbe;      // finds the terrain below a waiting point; its own, not the ship's
};

#endif
