#ifndef VORLAN_APPLICATION_H
#define VORLAN_APPLICATION_H

#include "ExampleApplication.h"
#include "FlightFile.h"

#include <memory>

class ChaseCamera;
class ExampleLoadingBar;
class JetSound;
class VorlanFlyCharacter;

// The flight demo: terrain under a morning sky, the player's ship with a
// chase camera, flight controls on buffered keyboard and mouse, and a
// loading bar while the resources and the terrain load.
//
// What its steps set going beyond their names, in the order the shell's
// setup calls them (the constructor before it):
//   constructor             the process keeps one heap from now on
//   chooseSceneManager      starts the terrain's helper thread (startPreparingTerrain)
//   createResourceListener  releases the shader compiler's start-up pages
//   createScene             finishes the terrain the helper thread prepared;
//                           starts the jet sound's thread, which opens the sound device
//   createFrameListener     ends the loading bar; hands a flight file to the tape,
//                           and one to race to the ghost
class VorlanApplication : public ExampleApplication
{
public:
    VorlanApplication();                     // the process keeps one heap from now on
    ~VorlanApplication() override;           // releases the rig, the ship and the bar

    // The flight flies `flight`, read from `fileName`: from its first frame
    // when handed over before the start, else from the next frame on.
    void replay(FlightRecording flight, const Ogre::String& fileName);
    // A ghost flies `flight`, read from `fileName`, beside the user's ship:
    // from the first frame when handed over before the start.
    void race(FlightRecording flight, const Ogre::String& fileName);

protected:
    void chooseSceneManager() override;      // the terrain scene manager; starts preparing the terrain
    void createFrameListener() override;     // the flight controls; finishes the loading bar
    void createScene() override;             // light, chase camera, sky, terrain, ship and its sound
    void createResourceListener() override;  // trims the renderer's memory; starts the loading bar

    // Made once during setup; owned, released before the engine shuts down.
    ChaseCamera*         chaseCamera = nullptr;  // the camera rig trailing the ship
    VorlanFlyCharacter*  character = nullptr;    // the player's ship "Vorlan_fly"
    ExampleLoadingBar*   loadingBar = nullptr;   // shown while resources and terrain load
    JetSound*            jetSound = nullptr;     // the ship's engine, heard from the camera
    std::unique_ptr<FlightRecording> replayOnStart;  // a flight file to fly from the start, or null
    Ogre::String         replayOnStartFile;      // its name
    std::unique_ptr<FlightRecording> ghostOnStart;   // a flight file to race from the start, or null
    Ogre::String         ghostOnStartFile;       // its name

private:
    void startPreparingTerrain();            // on a helper thread, while the resources load
    void startReplay(FlightRecording flight, const Ogre::String& fileName);  // by the flight controls' tape
    void startGhost(FlightRecording flight, const Ogre::String& fileName);   // by the flight controls' ghost
};

#endif
