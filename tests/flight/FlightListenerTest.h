#ifndef FLIGHT_LISTENER_TEST_H
#define FLIGHT_LISTENER_TEST_H

#include "FlightEngine.h"
#include "FlightTuning.h"
#include "InputDoubles.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <memory>
#include <vector>

// The flight listener on the test window, with its devices swappable for
// doubles whose capture delivers queued events.
class FlightListener : public VorlanFrameListener
{
public:
    FlightListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
        : VorlanFrameListener(window, camera), realKeyboard(keyboard), realMouse(mouse) {}

    ~FlightListener() override
    {
        // The base releases the devices it opened.
        keyboard = realKeyboard;
        mouse = realMouse;
        joystick = nullptr;   // no pad here; a double is the test's
    }

    void usePad(QueuedJoyStick& queued)
    {
        joystick = &queued;
        queued.setEventCallback(&tape);   // as the listener sets a real pad's
    }

    OIS::JoyStick* currentPad() const { return joystick; }

    void useDevices(QueuedKeyboard& queuedKeyboard, QueuedMouse& queuedMouse)
    {
        keyboard = &queuedKeyboard;
        mouse = &queuedMouse;
        queuedKeyboard.setEventCallback(this);
        queuedMouse.setEventCallback(this);
    }

    using VorlanFrameListener::statsOn;
    using VorlanFrameListener::debugText;
    using VorlanFrameListener::statisticsCooldown;
    using VorlanFrameListener::screenshotCooldown;

    OIS::Keyboard* openedKeyboard() const { return realKeyboard; }
    OIS::Mouse* openedMouse() const { return realMouse; }

private:
    OIS::Keyboard*  realKeyboard;
    OIS::Mouse*     realMouse;
};

// Reports a world fragment at a chosen height below the ray, after any
// objects the test puts in its way.
class TerrainAt : public Ogre::RaySceneQuery
{
public:
    explicit TerrainAt(Ogre::SceneManager* scene) : Ogre::RaySceneQuery(scene)
    {
        ground.fragmentType = WFT_SINGLE_INTERSECTION;
    }

    void execute(Ogre::RaySceneQueryListener* listener) override
    {
        ++runs;
        for (Ogre::MovableObject* object : objectsFirst)
            listener->queryResult(object, 1);
        if (hasGround)
        {
            ground.singleIntersection = mRay.getOrigin();
            ground.singleIntersection.y = groundHeight;
            listener->queryResult(&ground, mRay.getOrigin().y - groundHeight);
        }
    }
    using Ogre::RaySceneQuery::execute;

    bool                              hasGround = true;
    Ogre::Real                        groundHeight = 40;
    std::vector<Ogre::MovableObject*> objectsFirst;
    int                               runs = 0;

private:
    WorldFragment ground;
};

// Puts a query in the place of the ship's terrain probe for its own
// lifetime: the ship gets its probe back on every way out of a test,
// a failed assertion's too, before the test's query goes.
class ProbeReplaced
{
public:
    ProbeReplaced(VorlanFlyCharacter& ship, Ogre::RaySceneQuery& query)
        : ship(ship), own(ship.terrainQuery) { ship.terrainQuery = &query; }
    ~ProbeReplaced() { ship.terrainQuery = own; }
    ProbeReplaced(const ProbeReplaced&) = delete;
    ProbeReplaced& operator=(const ProbeReplaced&) = delete;

private:
    VorlanFlyCharacter&    ship;
    Ogre::RaySceneQuery*   own;
};

// The flight listener and a ship of their own for each test, on the test
// window; frames and keys as the test gives them.
class FlightListenerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        TestApplication& app = FlightEngine::app();
        ship = std::make_unique<VorlanFlyCharacter>("Vorlan_fly", scene, FlightTuning::shipStart);
        listener = std::make_unique<FlightListener>(app.window, app.camera);
        listener->character = ship.get();
    }

    void TearDown() override
    {
        listener.reset();
        ship.reset();
        SceneTest::TearDown();
    }

    bool frame(Ogre::Real seconds)
    {
        Ogre::FrameEvent event;
        event.timeSinceLastEvent = seconds;
        event.timeSinceLastFrame = seconds;
        return listener->frameStarted(event);
    }

    // A frame as the engine runs it, with its end: the framework's key
    // cooldowns count down there.
    bool wholeFrame(Ogre::Real seconds)
    {
        Ogre::FrameEvent event;
        event.timeSinceLastEvent = seconds;
        event.timeSinceLastFrame = seconds;
        const bool going = listener->frameStarted(event);
        return listener->frameEnded(event) && going;
    }

    void press(OIS::KeyCode key)   { listener->keyPressed(OIS::KeyEvent(nullptr, key, 0)); }
    void release(OIS::KeyCode key) { listener->keyReleased(OIS::KeyEvent(nullptr, key, 0)); }

    Ogre::Vector3 nose() const { return ship->mainNode->getOrientation() * Ogre::Vector3::UNIT_Z; }

    std::unique_ptr<VorlanFlyCharacter>  ship;
    std::unique_ptr<FlightListener>      listener;
    QueuedKeyboard                       keyboard;
    QueuedMouse                          mouse;
};

#endif
