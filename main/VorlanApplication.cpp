#include "VorlanApplication.h"

#include "ChaseCamera.h"
#include "ExampleLoadingBar.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

VorlanApplication::~VorlanApplication()
{
    // Released while the engine still runs: the ship takes its nodes out of
    // the scene manager, and a bar left listening by a failed start-up must
    // stop before the engine shuts down and reports its resources' removal.
    if (loadingBar)
    {
        loadingBar->finish();
        delete loadingBar;
    }
    delete character;
    delete chaseCamera;
}

void VorlanApplication::chooseSceneManager()
{
    sceneManager = createSceneManager(Ogre::ST_EXTERIOR_CLOSE, Ogre::BLANKSTRING);
}

void VorlanApplication::createResourceListener()
{
    loadingBar = new ExampleLoadingBar();
    loadingBar->start(window, 2, 2, 0.7f);
}

void VorlanApplication::createScene()
{
    // 1. The lamp overhead.
    Ogre::Light* lamp = sceneManager->createLight("Lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setDiffuseColour(Ogre::ColourValue::White);
    lamp->setSpecularColour(Ogre::ColourValue(1.0f, 0.78f, 0.49f, 1.0f));
    lamp->setPosition(Ogre::Vector3(0, 500, 0));

    // 2. The camera sits on the chase rig's node from now on.
    camera->setPosition(Ogre::Vector3(0, 0, 0));

    // 3. The chase camera around the application's camera.
    chaseCamera = new ChaseCamera("PlayerCam", sceneManager, camera);

    // 4. It trails the ship more closely than a fresh rig does.
    chaseCamera->tightness = 0.05f;

    // 5. Ambient light.
    sceneManager->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1.0f));

    // 6. The sky, drawn before everything else.
    sceneManager->setSkyBox(true, "Examples/MorningSkyBox", 5000, true, Ogre::Quaternion::IDENTITY,
                            Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);

    // 7. The terrain.
    sceneManager->setWorldGeometry("terrain.cfg");

    // 8. The player's ship.
    character = new VorlanFlyCharacter("Vorlan_fly", sceneManager, Ogre::Vector3(0, 50, 0));
}

void VorlanApplication::createFrameListener()
{
    // 1. The flight controls, on buffered keyboard and mouse.
    VorlanFrameListener* listener = new VorlanFrameListener(window, camera);

    // 2. The application owns it from here on.
    frameListener = listener;

    // 3. What it flies and what follows.
    listener->chaseCamera = chaseCamera;
    listener->character = character;

    // 4. Called before and after every frame.
    root->addFrameListener(listener);

    // 5. The demo starts with the statistics hidden.
    listener->setDebugOverlayVisible(false);

    // 6. Loading is over.
    loadingBar->finish();
}
