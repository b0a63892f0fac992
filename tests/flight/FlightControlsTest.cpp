/*
 * Tests of how the flight listener turns the buffered keyboard, the mouse and a pad into the
 * ship's velocity, its steering and its jet. They also cover the terrain probe's lift, the chase
 * camera's easing, the heads-up display's captions and note, and the cooldowns of the statistics
 * toggle and Print Screen. Each test works on the fixture's listener and ship. Input comes through
 * press and release, or through queued devices that frame and wholeFrame feed to the listener. Key
 * steps are relative: a press adds its step to the velocity and a release takes it off.
 */
#include "ChaseCamera.h"
#include "FlightListenerTest.h"
#include "FlightTuning.h"
#include "InputDoubles.h"
#include "PadLayout.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>

#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace FlightTuning;

namespace
{
    // Side and climb speeds are derived from the forward speed, as the listener derives them.
    const Ogre::Real forward = forwardSpeed, side = sideSpeed(forwardSpeed), climb = climbSpeed(forwardSpeed);

    // The nose's heading about +Y: 0 along +Z and +90 along +X, the ship's left. A nose of (-1, 0,
    // 0) gives -90.
    Ogre::Real yawDegreesOf(const Ogre::Vector3& nose)
    {
        return Ogre::Radian(std::atan2(nose.x, nose.z)).valueDegrees();
    }
}

class FlightControlsTest : public FlightListenerTest
{
};

TEST_F(FlightControlsTest, ListensToTheBufferedKeyboardAndMouseItOpened)
{
    ASSERT_NE(nullptr, listener->openedKeyboard());
    ASSERT_NE(nullptr, listener->openedMouse());
    EXPECT_TRUE(listener->openedKeyboard()->buffered());
    EXPECT_TRUE(listener->openedMouse()->buffered());
    // Each cast picks the listener's base for that interface, so the pointer compared is the one
    // the device holds as its callback.
    EXPECT_EQ(static_cast<OIS::KeyListener*>(listener.get()), listener->openedKeyboard()->getEventCallback());
    EXPECT_EQ(static_cast<OIS::MouseListener*>(listener.get()), listener->openedMouse()->getEventCallback());
}

TEST_F(FlightControlsTest, FlightKeysStepTheVelocityAndSwitchTheJet)
{
    struct Key
    {
        OIS::KeyCode   key;
        Ogre::Vector3  velocityWhileHeld;   // x left, y up, z forward
        Ogre::Real     jetSpeedFactor;
    };
    const Key keys[] = {
        {OIS::KC_W, Ogre::Vector3(0, 0, forward),  jetForward},
        {OIS::KC_S, Ogre::Vector3(0, 0, -side),    jetBackward},
        {OIS::KC_A, Ogre::Vector3(side, 0, 0),     jetSideways},
        {OIS::KC_D, Ogre::Vector3(-side, 0, 0),    jetSideways},
        {OIS::KC_Q, Ogre::Vector3(0, climb, 0),    jetVertical},
        {OIS::KC_E, Ogre::Vector3(0, -climb, 0),   jetVertical},
    };
    Ogre::ParticleSystem* jet = ship->jetParticles;
    for (const Key& k : keys)
    {
        SCOPED_TRACE(::testing::Message() << "key " << k.key);
        // While the key is held, the velocity is that key's step and the jet shows at its own
        // speed factor. The release takes the step off again, hides the jet and sets it back to
        // jetAtRest.
        press(k.key);
        EXPECT_EQ(k.velocityWhileHeld, listener->velocity);
        EXPECT_TRUE(jet->getVisible());
        EXPECT_EQ(k.jetSpeedFactor, jet->getSpeedFactor());

        release(k.key);
        EXPECT_EQ(Ogre::Vector3::ZERO, listener->velocity);
        EXPECT_FALSE(jet->getVisible());
        EXPECT_EQ(jetAtRest, jet->getSpeedFactor());
    }
}

TEST_F(FlightControlsTest, OtherKeysChangeNothingAndEscapeOnlyStopsTheRun)
{
    press(OIS::KC_W);
    // None of these keys is a flight key. Each leaves W's velocity and jet as they were, and
    // Escape only clears keepRunning.
    for (OIS::KeyCode key : {OIS::KC_X, OIS::KC_SPACE, OIS::KC_UP, OIS::KC_ESCAPE})
    {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        press(key);
        release(key);
        EXPECT_EQ(Ogre::Vector3(0, 0, forward), listener->velocity);
        EXPECT_TRUE(ship->jetParticles->getVisible());
        EXPECT_EQ(jetForward, ship->jetParticles->getSpeedFactor());
    }
    EXPECT_FALSE(listener->keepRunning);   // a release of Escape does not undo it
}

TEST_F(FlightControlsTest, PressAndReleaseClearTheLiveJetParticles)
{
    Ogre::ParticleSystem* jet = ship->jetParticles;
    press(OIS::KC_W);
    // Running the jet for a tenth of a second gives it live particles, so their clearing can be
    // seen.
    jet->_update(0.1f);
    ASSERT_GT(jet->getNumParticles(), 0u);
    press(OIS::KC_A);
    // A flight key's press empties the jet of the particles it had; its release does the same at
    // 557.
    EXPECT_EQ(0u, jet->getNumParticles());

    jet->_update(0.1f);
    ASSERT_GT(jet->getNumParticles(), 0u);
    release(OIS::KC_A);
    EXPECT_EQ(0u, jet->getNumParticles());
}

TEST_F(FlightControlsTest, KeysHeldTogetherAddUpAndAnyReleaseHidesTheJet)
{
    press(OIS::KC_W);
    press(OIS::KC_A);
    EXPECT_EQ(Ogre::Vector3(side, 0, forward), listener->velocity);

    release(OIS::KC_A);
    EXPECT_EQ(Ogre::Vector3(0, 0, forward), listener->velocity);
    // Any flight key's release hides the jet, even with another flight key still held.
    EXPECT_FALSE(ship->jetParticles->getVisible());   // although W is still held
}

TEST_F(FlightControlsTest, AReleaseWithoutItsPressStillTakesItsStepOff)
{
    // The unmatched release subtracts W's step, leaving -forward. The later press brings the
    // velocity back to zero, not to forward.
    release(OIS::KC_W);   // W was held before the listener started
    EXPECT_EQ(Ogre::Vector3(0, 0, -forward), listener->velocity);
    press(OIS::KC_W);
    EXPECT_EQ(Ogre::Vector3::ZERO, listener->velocity);
}

TEST_F(FlightControlsTest, EscapeLetsItsFrameFinishThenEndsTheRun)
{
    listener->useDevices(keyboard, mouse);
    keyboard.press(OIS::KC_W);
    keyboard.press(OIS::KC_ESCAPE);

    // The frame in which Escape is pressed still moves the ship: 0.5 s at forward speed along +Z.
    // It returns false, which ends the run.
    EXPECT_FALSE(frame(0.5f));
    expectNear(shipStart + Ogre::Vector3(0, 0, forward * 0.5f), ship->mainNode->getPosition());   // the ship still moved

    keyboard.release(OIS::KC_ESCAPE);
    // Letting go of Escape does not restart the run.
    EXPECT_FALSE(frame(0.5f));
}

TEST_F(FlightControlsTest, TheLatestMouseEventOfTheFrameSteers)
{
    // steeringRate is degrees per unit of mouse motion, so 10 units turn the ship 10 *
    // steeringRate degrees.
    const Ogre::Real step = 10 * steeringRate;   // degrees for 10 units of motion
    struct Case
    {
        const char*                       what;
        std::vector<std::array<int, 3>>   moves;      // x, y, right button held
        Ogre::Vector3                     noseAfter;
    };
    // The nose direction after a yaw (positive to the ship's left, +X) and a pitch up. Zero and
    // zero give +Z.
    auto turned = [](Ogre::Real yawDegrees, Ogre::Real pitchUpDegrees) {
        Ogre::Real yaw = Ogre::Degree(yawDegrees).valueRadians();
        Ogre::Real pitch = Ogre::Degree(pitchUpDegrees).valueRadians();
        return Ogre::Vector3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    };
    // Only the frame's latest event steers. In the third case the -20 event alone counts, a left
    // turn of 2 * step. With the right button held, the events turn nothing.
    const Case cases[] = {
        {"right turns right (the ship's -X)",  {{10, 0, 0}},               turned(-step, 0)},
        {"down raises the nose",               {{0, 10, 0}},               turned(0, step)},
        {"only the second of two events",      {{10, 0, 0}, {-20, 0, 0}},  turned(2 * step, 0)},
        {"no event, no turn",                  {},                         turned(0, 0)},
        {"right button held, no turn",         {{10, 0, 1}, {0, 30, 1}},   turned(0, 0)},
    };
    listener->useDevices(keyboard, mouse);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with the nose along +Z, so the expected nose is the turn of that frame
        // alone.
        ship->mainNode->setOrientation(Ogre::Quaternion::IDENTITY);
        for (const auto& move : c.moves)
            mouse.move(move[0], move[1], move[2] != 0);

        EXPECT_TRUE(frame(0.02f));
        expectNear(c.noseAfter, nose(), 1e-4f);
        // The frame uses up the mouse motion, so nothing carries into the next frame.
        EXPECT_EQ(Ogre::Vector2::ZERO, listener->mouseDelta);
    }
}

TEST_F(FlightControlsTest, TheShipFliesAlongItsNoseWithoutAChaseCamera)
{
    listener->useDevices(keyboard, mouse);
    // This motion turns the ship 90 degrees to its right, which is the -X yaw of yawDegreesOf.
    mouse.move(static_cast<int>(std::lround(90 / steeringRate)), 0);   // 90 degrees to the right: the nose points along -X
    ASSERT_TRUE(frame(0));
    EXPECT_NEAR(-90, yawDegreesOf(nose()), 1e-3f);

    keyboard.press(OIS::KC_W);
    ASSERT_TRUE(frame(0.5f));
    const Ogre::Vector3 after = shipStart + Ogre::Vector3(-forward * 0.5f, 0, 0);
    expectNear(after, ship->mainNode->getPosition());
    expectNear(after, ship->position);
    // The ship's velocity stays in its own frame, along its nose, while its world position moves
    // along -X.
    EXPECT_EQ(Ogre::Vector3(0, 0, forward), ship->velocity);
}

TEST_F(FlightControlsTest, TheChaseCameraEasesTowardsTheMarkersOfThisFrame)
{
    ChaseCamera chase("PlayerCam", scene, nullptr);
    chase.tightness = chaseTightness;
    listener->chaseCamera = &chase;

    // The scene graph as the last rendered frame left it: the markers'
    // world positions are cached from before this frame's move.
    scene->getRootSceneNode()->_update(true, false);

    press(OIS::KC_W);
    ASSERT_TRUE(frame(1));
    const Ogre::Vector3 shipAfter = shipStart + Ogre::Vector3(0, 0, forward);
    // The rig starts at the origin and moves chaseTightness of the way towards the markers at the
    // ship's new place. The frame therefore reads the markers after this frame's move of forward *
    // 1 s, not the cached positions.
    expectNear((shipAfter + cameraOffset) * chaseTightness, chase.cameraNode->getPosition());
    expectNear((shipAfter + sightOffset) * chaseTightness, chase.targetNode->getPosition());
}

TEST_F(FlightControlsTest, TheTerrainOnlyEverLiftsTheShip)
{
    TerrainAt terrain(scene);
    ProbeReplaced replaced(*ship, terrain);

    struct Case
    {
        const char*  what;
        bool         hasGround;
        bool         objectFirst;
        Ogre::Real   shipHeight;
        Ogre::Real   heightAfter;
    };
    // The lowest height the terrain allows: groundHeight plus groundClearance. Only a ship below
    // it is lifted.
    const Ogre::Real lowest = terrain.groundHeight + groundClearance;
    const Case cases[] = {
        {"ship below the clearance: lifted to it",   true,  false, lowest - 5,  lowest},
        {"ship above the clearance: left alone",     true,  false, lowest + 10, lowest + 10},
        {"ship at the clearance: left alone",        true,  false, lowest,      lowest},
        {"nothing below",                            false, false, lowest - 5,  lowest - 5},
        {"an object before the ground hides it",     true,  true,  lowest - 5,  lowest - 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        terrain.hasGround = c.hasGround;
        terrain.objectsFirst.clear();
        if (c.objectFirst)
            terrain.objectsFirst.push_back(ship->entity);
        ship->mainNode->setPosition(30, c.shipHeight, -20);

        ASSERT_TRUE(frame(0));
        expectNear(Ogre::Vector3(30, c.heightAfter, -20), ship->mainNode->getPosition());
        // The ship's recorded position is its height before the lift. The node carries the lifted
        // height.
        EXPECT_EQ(c.shipHeight, ship->position.y);   // before the lift
        // Each frame's probe starts at probeHeight above the ship's x and z and points straight
        // down.
        expectNear(Ogre::Vector3(30, probeHeight, -20), terrain.getRay().getOrigin());
        EXPECT_EQ(Ogre::Vector3::NEGATIVE_UNIT_Y, terrain.getRay().getDirection());
    }
    // Five cases and five frames: each frame runs the probe exactly once.
    EXPECT_EQ(static_cast<int>(std::size(cases)), terrain.runs);   // one probe per frame
}

TEST_F(FlightControlsTest, TheHeadsUpDisplayReadsTheShipAfterItsStep)
{
    TerrainAt terrain(scene);
    Ogre::RaySceneQuery* ownQuery = ship->terrainQuery;
    ship->terrainQuery = &terrain;
    const Ogre::Real ground = terrain.groundHeight;   // 40
    // The captions read Height 10 at this floor, Altitude 50 against ground at 40, so
    // groundClearance is 10 here.
    const Ogre::Real floor = ground + groundClearance;

    struct Case
    {
        const char*    what;
        Ogre::Real     shipHeight;      // before the step
        Ogre::Vector3  velocity;        // held through the step
        Ogre::Real     seconds;
        bool           hasGround;
        Ogre::Real     yawRight;        // degrees the ship has turned to its right
        std::array<const char*, FlightHud::CAPTIONS> texts;
    };
    // Speed is the distance of the step over its seconds. A lift from 0 to 50 in 0.5 s reads Speed
    // 100, and a frame of 0 s keeps the last figure. Heights, altitudes and headings are rounded:
    // 300.4 over ground at 40 reads 260, and a right turn of -90.4 reads 270. 359.6 rounds to 360
    // and wraps to 000.
    const Case cases[] = {
        {"at rest on the floor",             floor, Ogre::Vector3::ZERO,           0.5f, true,  0,
         {"Speed 0", "Height 10", "Altitude 50", "Heading 000"}},
        {"W: the keys' speed",               floor, Ogre::Vector3(0, 0, forward),  0.5f, true,  0,
         {"Speed 200", "Height 10", "Altitude 50", "Heading 000"}},
        {"the terrain's lift counts",        0,     Ogre::Vector3::ZERO,           0.5f, true,  0,
         {"Speed 100", "Height 10", "Altitude 50", "Heading 000"}},
        {"a frame without time keeps it",    0,     Ogre::Vector3::ZERO,           0,    true,  0,
         {"Speed 100", "Height 10", "Altitude 50", "Heading 000"}},
        {"high up, nothing below",           300,   Ogre::Vector3(side, 0, 0),     0.25f, false, 0,
         {"Speed 100", "Height ---", "Altitude 300", "Heading 000"}},
        {"high up over the ground, turned right", 300.4f, Ogre::Vector3::ZERO,    0.5f, true,  90,
         {"Speed 0", "Height 260", "Altitude 300", "Heading 090"}},
        {"turned left: clockwise from the start", floor, Ogre::Vector3::ZERO,     0.5f, true,  -90.4f,
         {"Speed 0", "Height 10", "Altitude 50", "Heading 270"}},
        {"just short of a full turn",        floor, Ogre::Vector3::ZERO,           0.5f, true,  359.6f,
         {"Speed 0", "Height 10", "Altitude 50", "Heading 000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        terrain.hasGround = c.hasGround;
        ship->mainNode->setPosition(0, c.shipHeight, 0);
        // A negative turn about +Y swings the nose to the ship's right, towards -X, so yawRight
        // degrees become a clockwise heading.
        ship->mainNode->setOrientation(Ogre::Quaternion(Ogre::Degree(-c.yawRight), Ogre::Vector3::UNIT_Y));
        listener->velocity = c.velocity;

        ASSERT_TRUE(frame(c.seconds));
        for (int i = 0; i < FlightHud::CAPTIONS; ++i)
            EXPECT_EQ(c.texts[i], listener->cockpit.hud.texts()[i]);
    }
    // The ship gets back its own query before the fixture ends.
    ship->terrainQuery = ownQuery;
}

TEST_F(FlightControlsTest, TheHeadsUpDisplayWritesACaptionOnlyWhenItsNumberChanges)
{
    // The display's overlay, made here: the stand-in media have none.
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // The overlay and elements carry the names the display looks for, so it has captions to write.
    Ogre::Overlay* overlay = overlays.create("Vorlan/HudOverlay");
    auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "Vorlan/Hud/Panel"));
    overlay->add2D(panel);
    const char* names[] = {"Vorlan/Hud/Speed", "Vorlan/Hud/Height", "Vorlan/Hud/Altitude", "Vorlan/Hud/Heading"};
    for (const char* name : names)
        panel->addChild(overlays.createOverlayElement("TextArea", name));
    auto caption = [&](int i) { return overlays.getOverlayElement(names[i])->getCaption().asUTF8(); };

    listener.reset();   // one input system for the window at a time
    // The new listener is made now that the overlay exists, and it flies the fixture's ship.
    listener = std::make_unique<FlightListener>(FlightEngine::app().window, FlightEngine::app().camera);
    listener->character = ship.get();
    // The display stays hidden until a flight frame shows it.
    EXPECT_FALSE(overlay->isVisible()) << "not before the first flight frame";

    listener->velocity = Ogre::Vector3(0, 0, forward);
    ASSERT_TRUE(frame(0.5f));
    EXPECT_TRUE(overlay->isVisible());
    // Forward speed for 0.5 s covers forward * 0.5, which reads as 200 a second.
    EXPECT_EQ("Speed 200", caption(0));
    EXPECT_EQ("Heading 000", caption(3));

    // The same speed and heading again: those captions are left alone.
    for (int i = 0; i < FlightHud::CAPTIONS; ++i)
        overlays.getOverlayElement(names[i])->setCaption("untouched");
    ASSERT_TRUE(frame(0.5f));
    // The numbers did not change, so the display did not write these captions again.
    EXPECT_EQ("untouched", caption(0));
    EXPECT_EQ("untouched", caption(3));

    // H hides it from the next frame on, a second H shows it again.
    press(OIS::KC_H);
    ASSERT_TRUE(frame(0.1f));
    EXPECT_FALSE(overlay->isVisible());
    // H toggles only the display; W's velocity set before it stays.
    EXPECT_EQ(Ogre::Vector3(0, 0, forward), listener->velocity);   // H is no flight key
    press(OIS::KC_H);
    ASSERT_TRUE(frame(0.1f));
    EXPECT_TRUE(overlay->isVisible());

    listener.reset();
    overlays.destroyAllOverlayElements();
    overlays.destroy(overlay);
}

TEST_F(FlightControlsTest, FAndPrintScreenWorkEachWithItsOwnCooldown)
{
    namespace fs = std::filesystem;
    // Files left by an earlier run would shift the numbers the test expects.
    for (const char* name : {"screenshot_1.png", "screenshot_2.png", "screenshot_3.png", "screenshot_4.png"})
        fs::remove(name);
    // With screenshot_1 taken, the first screenshot must go to the next free number, 2.
    std::ofstream("screenshot_1.png") << "an earlier run's";
    EXPECT_FALSE(listener->statsOn) << "the demo starts with the statistics hidden";
    press(OIS::KC_F);
    EXPECT_TRUE(listener->statsOn) << "the first F shows them";
    press(OIS::KC_F);
    // A second F within F's cooldown is ignored, so the statistics stay shown.
    EXPECT_TRUE(listener->statsOn) << "within F's cooldown";
    press(OIS::KC_SYSRQ);
    EXPECT_TRUE(fs::exists("screenshot_2.png")) << "F's cooldown is not Print Screen's; the next free number";
    EXPECT_EQ("Saved: screenshot_2.png", listener->debugText);
    press(OIS::KC_SYSRQ);
    EXPECT_FALSE(fs::exists("screenshot_3.png")) << "within Print Screen's cooldown";

    // Half a second later Print Screen's cooldown is over, F's is not.
    ASSERT_TRUE(wholeFrame(0.5f));
    press(OIS::KC_F);
    EXPECT_TRUE(listener->statsOn);
    press(OIS::KC_SYSRQ);
    EXPECT_TRUE(fs::exists("screenshot_3.png"));

    // A second after the first F, F counts again; the screenshot taken
    // since has not held it up.
    ASSERT_TRUE(wholeFrame(0.5f));
    press(OIS::KC_F);
    EXPECT_FALSE(listener->statsOn);
    press(OIS::KC_SYSRQ);
    EXPECT_TRUE(fs::exists("screenshot_4.png"));
    // Neither F nor Print Screen is a flight key: the ship stays at rest and the jet stays dark.
    EXPECT_EQ(Ogre::Vector3::ZERO, listener->velocity);
    EXPECT_FALSE(ship->jetParticles->getVisible());

    std::ifstream earlier("screenshot_1.png");
    // The earlier file still starts with the text written at 798.
    EXPECT_EQ("an", std::string(std::istreambuf_iterator<char>(earlier), {}).substr(0, 2)) << "never overwritten";
    for (const char* name : {"screenshot_1.png", "screenshot_2.png", "screenshot_3.png", "screenshot_4.png"})
        fs::remove(name);
}

TEST_F(FlightControlsTest, AScreenshotThatCannotBeSavedIsNotedOnTheDisplayForAFewSeconds)
{
    namespace fs = std::filesystem;
    for (const char* name : {"screenshot_1.png", "screenshot_2.png"})
        fs::remove(name);
    // The display's overlay with its note line, made here: the stand-in
    // media have none.
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::Overlay* overlay = overlays.create("Vorlan/HudOverlay");
    auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "Vorlan/Hud/Panel"));
    overlay->add2D(panel);
    Ogre::OverlayElement* note = overlays.createOverlayElement("TextArea", "Vorlan/Hud/Note");
    panel->addChild(note);
    listener.reset();   // one input system for the window at a time
    listener = std::make_unique<FlightListener>(FlightEngine::app().window, FlightEngine::app().camera);
    listener->character = ship.get();
    listener->useDevices(keyboard, mouse);
    EXPECT_FALSE(note->isVisible());

    // A disk that fills up: no file may grow beyond a few bytes while
    // Print Screen writes; the write fails instead of raising a signal, as
    // in the program.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    rlimit full = before;
    // Files may grow to 64 bytes at most, too few for the screenshot.
    full.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &full));
    press(OIS::KC_SYSRQ);
    // The old limit comes back at once, so later writes are not held to 64 bytes.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &before));

    // A failed save leaves no partial file behind.
    EXPECT_FALSE(fs::exists("screenshot_1.png")) << "no part of it left";
    EXPECT_EQ("Screenshot not saved (see Ogre.log)", listener->cockpit.hud.note());
    EXPECT_EQ("Screenshot not saved (see Ogre.log)", note->getCaption().asUTF8());
    EXPECT_TRUE(note->isVisible());

    // It stays for its few seconds of flight, then goes.
    const Ogre::Real step = 0.5f;
    // Whole frames of 0.5 s add up to just short of NOTE_SECONDS. One more step at 874 passes it
    // and the note goes.
    for (Ogre::Real shown = step; shown < FlightHud::NOTE_SECONDS; shown += step)
        ASSERT_TRUE(wholeFrame(step));
    EXPECT_TRUE(note->isVisible()) << "before its time is up";
    ASSERT_TRUE(wholeFrame(step));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ("", listener->cockpit.hud.note());

    // A screenshot that is saved needs no note on the display.
    press(OIS::KC_SYSRQ);
    // The failed save took no number, so this one takes screenshot_1.
    EXPECT_TRUE(fs::exists("screenshot_1.png")) << "the number that failed is taken again";
    EXPECT_EQ("", listener->cockpit.hud.note());
    EXPECT_FALSE(note->isVisible());

    fs::remove("screenshot_1.png");
    listener.reset();
    overlays.destroyAllOverlayElements();
    overlays.destroy(overlay);
}

TEST_F(FlightControlsTest, ThePadFliesBesideTheKeysWithADeadZone)
{
    const PadLayout& pad = listener->pad.layout;
    const int full = OIS::JoyStick::MAX_AXIS, fullUp = OIS::JoyStick::MIN_AXIS;
    // Halfway between the dead zone's edge and full deflection. The pad scales from that edge, so
    // this gives half the speed.
    const int half = static_cast<int>(full * (PadLayouts::deadZone + (1 - PadLayouts::deadZone) / 2));
    // Ninety percent of the dead zone's edge: still inside it, so it counts as centred.
    const int worn = static_cast<int>(full * PadLayouts::deadZone * 0.9f);
    const Ogre::Real rate = PadLayouts::turnRate;

    struct Case
    {
        const char*                     what;
        std::vector<std::pair<int, int>> axes;      // axis, raw value
        std::vector<int>                 buttons;   // held
        bool                             keyW;      // W held as well
        Ogre::Vector3                    velocity;  // the ship's, x left, y up, z forward
        Ogre::Vector2                    turn;      // degrees a second: right, nose up
        bool                             jet;
        Ogre::Real                       jetSpeed;
    };
    // MIN_AXIS on the forward axis is the stick pushed up and flies forward. On the right stick,
    // full yaw turns at rate to the right, and -half on the pitch axis gives -rate / 2, the nose
    // going down.
    const Case cases[] = {
        {"left stick up: W's speed",       {{pad.forwardAxis, fullUp}}, {}, false, {0, 0, forward}, {0, 0}, true, jetForward},
        {"half way: half of it",           {{pad.forwardAxis, -half}},  {}, false, {0, 0, forward / 2}, {0, 0}, true, jetForward},
        {"down: S's speed",                {{pad.forwardAxis, full}},   {}, false, {0, 0, -side}, {0, 0}, true, jetBackward},
        {"right: D's speed",               {{pad.strafeAxis, full}},    {}, false, {-side, 0, 0}, {0, 0}, true, jetSideways},
        {"left shoulder: Q",               {}, {pad.climbButton},       false, {0, climb, 0}, {0, 0}, true, jetVertical},
        {"right shoulder: E",              {}, {pad.sinkButton},        false, {0, -climb, 0}, {0, 0}, true, jetVertical},
        {"a worn stick inside the dead zone", {{pad.forwardAxis, worn}, {pad.yawAxis, -worn}}, {}, false, {0, 0, 0}, {0, 0}, false, jetAtRest},
        {"right stick steers, flies nothing", {{pad.yawAxis, full}, {pad.pitchAxis, -half}}, {}, false, {0, 0, 0}, {rate, -rate / 2}, false, jetAtRest},
        {"keys and pad add up",            {{pad.strafeAxis, fullUp}},  {}, true,  {side, 0, forward}, {0, 0}, true, jetForward},
    };
    QueuedJoyStick joyStick;
    listener->usePad(joyStick);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& axis : c.axes)
            joyStick.moveAxis(axis.first, axis.second);
        for (int button : c.buttons)
            joyStick.press(button);
        if (c.keyW)
            press(OIS::KC_W);
        ship->mainNode->setOrientation(Ogre::Quaternion::IDENTITY);

        ASSERT_TRUE(frame(0.1f));
        expectNear(c.velocity, ship->velocity);
        EXPECT_NEAR(c.turn.x, listener->pad.turn.x, 1e-3f);
        EXPECT_NEAR(c.turn.y, listener->pad.turn.y, 1e-3f);
        // The ship's turn to its right, read from the nose. Over a 0.1 s frame it should be the
        // pad's turn rate times 0.1.
        const Ogre::Real yawRight = Ogre::Radian(std::atan2(-nose().x, nose().z)).valueDegrees();
        EXPECT_NEAR(c.turn.x * 0.1f, yawRight, 1e-2f);
        EXPECT_NEAR(c.turn.y * 0.1f, Ogre::Radian(std::asin(nose().y)).valueDegrees(), 1e-2f);
        if (!c.keyW)   // a key's press shows the jet whatever the pad does
        {
            EXPECT_EQ(c.jet, ship->jetParticles->getVisible());
            EXPECT_EQ(c.jetSpeed, ship->jetParticles->getSpeedFactor());
        }

        // Back to the middle, let go: the ship stops, the jet goes out.
        for (const auto& axis : c.axes)
            joyStick.moveAxis(axis.first, 0);
        for (int button : c.buttons)
            joyStick.release(button);
        if (c.keyW)
            release(OIS::KC_W);
        ASSERT_TRUE(frame(0.1f));
        // With the axes centred and the buttons and keys released, the velocity is zero again, so
        // the next case starts at rest.
        expectNear(Ogre::Vector3::ZERO, ship->velocity);
        EXPECT_FALSE(ship->jetParticles->getVisible());
    }
}

TEST_F(FlightControlsTest, ThePadsButtonTogglesTheDisplayAndAnUnpluggedPadIsLetGo)
{
    const PadLayout& pad = listener->pad.layout;
    QueuedJoyStick joyStick;
    listener->useDevices(keyboard, mouse);
    listener->usePad(joyStick);

    // The display button's press and release hide the display on the next frame.
    joyStick.press(pad.hudButton);
    joyStick.release(pad.hudButton);
    ASSERT_TRUE(frame(0.1f));
    EXPECT_FALSE(listener->cockpit.hud.isVisible());

    // Pulled out while the stick flew the ship: no error, and the keys fly on.
    joyStick.moveAxis(pad.forwardAxis, OIS::JoyStick::MIN_AXIS);
    ASSERT_TRUE(frame(0.1f));
    // The stick at MIN_AXIS gives forward speed before the pad is pulled.
    ASSERT_EQ(Ogre::Vector3(0, 0, forward), ship->velocity);
    joyStick.unplug();
    keyboard.press(OIS::KC_A);
    ASSERT_TRUE(frame(0.1f));
    // After the unplug the listener holds no pad. The stick's forward part is gone, and only A's
    // side step remains.
    EXPECT_EQ(nullptr, listener->currentPad());
    expectNear(Ogre::Vector3(side, 0, 0), ship->velocity);
    // Frames go on running with the pad gone.
    EXPECT_TRUE(frame(0.1f));
}
