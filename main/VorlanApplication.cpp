#include "VorlanApplication.h"

#include "GuardedScripts.h"

#include "ChaseCamera.h"
#include "ExampleLoadingBar.h"
#include "FlightTuning.h"
#include "FrameWatchdog.h"
#include "JetSound.h"
#include "Platform.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

namespace
{
const char* const TERRAIN_DESCRIPTION = "terrain.cfg";   // the world geometry
const char* const JET_SOUND = "jet.wav";            // the ship's engine, a seamless loop
}

VorlanApplication::VorlanApplication()
{
    // Before the engine starts any thread: the terrain is prepared on a
    // helper thread (see chooseSceneManager).
    platform::useOneHeap();
}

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
    delete jetSound;
    delete character;
    delete chaseCamera;
}

void VorlanApplication::replay(FlightRecording flight, const Ogre::String& fileName)
{
    if (frameListener)
    {
        startReplay(std::move(flight), fileName);
        return;
    }
    replayOnStart = std::make_unique<FlightRecording>(std::move(flight));
    replayOnStartFile = fileName;
}

void VorlanApplication::startReplay(FlightRecording flight, const Ogre::String& fileName)
{
    VorlanFrameListener* listener = static_cast<VorlanFrameListener*>(frameListener);
    FlightFile::warnIfOtherTerrain(flight, fileName, listener->tape.terrain);
    listener->noteOpenedFlight(fileName);
    listener->tape.replay(std::move(flight));
}

void VorlanApplication::race(FlightRecording flight, const Ogre::String& fileName)
{
    if (frameListener)
    {
        startGhost(std::move(flight), fileName);
        return;
    }
    ghostOnStart = std::make_unique<FlightRecording>(std::move(flight));
    ghostOnStartFile = fileName;
}

void VorlanApplication::startGhost(FlightRecording flight, const Ogre::String& fileName)
{
    VorlanFrameListener* listener = static_cast<VorlanFrameListener*>(frameListener);
    listener->ghost.start(std::move(flight), fileName, sceneManager, listener->tape.terrain);
}

void VorlanApplication::chooseSceneManager()
{
    sceneManager = createSceneManager(Ogre::ST_EXTERIOR_CLOSE, Ogre::BLANKSTRING);
    startPreparingTerrain();
}

void VorlanApplication::startPreparingTerrain()
{
    // The terrain's geometry needs no renderer, so the terrain scene manager
    // builds it on a helper thread while the resources load; createScene
    // finishes it. A scene manager that cannot prepare world geometry says
    // so there instead.
    try
    {
        sceneManager->prepareWorldGeometry(TERRAIN_DESCRIPTION);
    }
    catch (const Ogre::Exception&)
    {
    }
}

void VorlanApplication::createResourceListener()
{
    // The renderer has started, and the bar is the first thing it draws:
    // what starting it cost the shader compiler can go before that.
    platform::releaseShaderCompilerPages();
    loadingBar = new ExampleLoadingBar();
    loadingBar->start(window, FlightTuning::loadingScriptGroups, FlightTuning::loadingLoadGroups,
                      FlightTuning::loadingScriptShare);
}

void VorlanApplication::createScene()
{
    Ogre::Light* lamp = sceneManager->createLight("Lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setDiffuseColour(FlightTuning::lampDiffuse);
    lamp->setSpecularColour(FlightTuning::lampSpecular);
    lamp->setPosition(FlightTuning::lampPosition);

    // The camera sits on the chase rig's node from now on.
    camera->setPosition(Ogre::Vector3::ZERO);
    chaseCamera = new ChaseCamera("PlayerCam", sceneManager, camera);
    chaseCamera->tightness = FlightTuning::chaseTightness;

    sceneManager->setAmbientLight(FlightTuning::ambientLight);

    // The sky's shader puts it on the far plane, behind whatever is drawn,
    // and the terrain's render queue comes before the sky's: the sky is
    // shaded only where no terrain covers it.
    GuardedScripts::requireDefined(GuardedScripts::Defined::MATERIAL, "Examples/MorningSkyBox",
                                   "media/general/sky.material");
    sceneManager->setSkyBox(true, "Examples/MorningSkyBox", FlightTuning::skyDistance, true,
                            Ogre::Quaternion::IDENTITY, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);

    sceneManager->setWorldGeometry(TERRAIN_DESCRIPTION);

    character = new VorlanFlyCharacter("Vorlan_fly", sceneManager, FlightTuning::shipStart);
    jetSound = new JetSound(JET_SOUND, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

void VorlanApplication::createFrameListener()
{
    // The flight controls, on buffered keyboard and mouse; the application
    // owns them from here on.
    VorlanFrameListener* listener = new VorlanFrameListener(window, camera);
    frameListener = listener;
    listener->chaseCamera = chaseCamera;
    listener->character = character;
    listener->cockpit.jetSound = jetSound;
    root->addFrameListener(listener);
    // A frame that hangs ends the program: the recording is written first.
    if (FrameWatchdog* watchdog = frameWatchdog())
        watchdog->beforeEnding([listener] { listener->saveRecordingFromOutside(); });

    listener->tape.terrain = FlightFile::terrainIdentity(TERRAIN_DESCRIPTION);
    if (replayOnStart)
    {
        startReplay(std::move(*replayOnStart), replayOnStartFile);
        replayOnStart.reset();
    }
    if (ghostOnStart)
    {
        startGhost(std::move(*ghostOnStart), ghostOnStartFile);
        ghostOnStart.reset();
    }

    // The demo starts with the statistics hidden.
    listener->setDebugOverlayVisible(false);

    // Opening the input devices was the last step of loading.
    loadingBar->finish();
}
