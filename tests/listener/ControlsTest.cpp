// The free-look controls of the base listener, driven frame by frame with
// keyboard and mouse doubles and the engine's real camera.

#include "ListenerHarness.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using OIS::KeyCode;

namespace
{
    const auto engine = TestEngine::add("listener-frames", "# no media\n");

    // Every test puts the camera here, and expected positions and the P details text are offsets
    // from it or prints of it.
    const Ogre::Vector3 cameraStart(0, 0, 500);

    ::testing::AssertionResult near(const Ogre::Vector3& actual, const Ogre::Vector3& expected)
    {
        // Equal within 1e-3 on each axis; the failure message shows both vectors.
        if (actual.positionEquals(expected, 1e-3f))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual << ") instead of (" << expected << ")";
    }

    ::testing::AssertionResult near(const Ogre::Quaternion& actual, const Ogre::Quaternion& expected)
    {
        // Equal when the rotation between the two is within 1e-4 radians.
        if (actual.equals(expected, Ogre::Radian(1e-4f)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual << " instead of " << expected;
    }

    // The orientation a camera that started level and looking ahead has
    // after yawing, then pitching, by these angles.
    Ogre::Quaternion turned(float yawDegrees, float pitchDegrees)
    {
        // The yaw quaternion times the pitch one, which pitches about the camera's own X axis
        // after yawing about world Y.
        return Ogre::Quaternion(Ogre::Degree(yawDegrees), Ogre::Vector3::UNIT_Y) *
               Ogre::Quaternion(Ogre::Degree(pitchDegrees), Ogre::Vector3::UNIT_X);
    }

    std::string contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
}

class FreeLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All tests share the engine's camera and the material manager's defaults, which the R and
        // T keys change, so both are put back here.
        camera = TestEngine::app().camera;
        camera->setPosition(cameraStart);
        camera->setOrientation(Ogre::Quaternion::IDENTITY);
        camera->setPolygonMode(Ogre::PM_SOLID);
        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_BILINEAR);
        Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(1);
        rebuildListener();
    }

    void TearDown() override { listener.reset(); }

    // A fresh listener (with any overlay that exists now) on the doubles.
    void rebuildListener()
    {
        // The old listener is destroyed before the new one is built.
        listener.reset();
        listener = std::make_unique<ProbeListener>(TestEngine::app().window, camera);
        // No joystick here; the Buffering tests pass one themselves.
        listener->useDevices(&keys, &mouse, nullptr);
    }

    bool frameWith(std::set<KeyCode> held, Ogre::Real seconds)
    {
        keys.held = std::move(held);
        // The held set replaces the previous frame's keys rather than adding to them; the return
        // is the continue flag, which is false when a quit key was held.
        return listener->frame(seconds);
    }

    // Presses a toggle key once its cooldown is over.
    bool press(KeyCode key)
    {
        // A cooldown of zero counts as run out, so the held toggle fires in this frame.
        listener->timeUntilNextToggle = 0;
        return frameWith({key}, 0.25f);
    }

    Ogre::Camera* camera = nullptr;
    KeyboardDouble keys{false};
    MouseDouble mouse{false};
    std::unique_ptr<ProbeListener> listener;
};

// ---- Key table: one frame of 0.5 s (move 50 units, turn 18 degrees) ----

struct KeyCase : NamedCase
{
    std::set<KeyCode> held;
    Ogre::Vector3 move;       // translateVector after the frame
    float yawDegrees;         // positive turns left
    bool result;              // frameStarted's continue flag
    // statsOn after the frame.
    bool statsOn;
};

class KeyTable : public FreeLook, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, OneFrameOfHeldKeys)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(frameWith(c.held, 0.5f), c.result);

    // translateVector is the camera-relative move; the world move is that vector rotated by the
    // camera's new orientation.
    EXPECT_TRUE(near(listener->translateVector, c.move));
    EXPECT_TRUE(near(camera->getOrientation(), turned(c.yawDegrees, 0)));
    // A quit key ends the frame before the camera moves.
    const Ogre::Vector3 moved = c.result ? cameraStart + camera->getOrientation() * c.move : cameraStart;
    EXPECT_TRUE(near(camera->getPosition(), moved));
    EXPECT_EQ(listener->statsOn, c.statsOn);
}

// Speeds are 100 units and 36 degrees per second. When both keys of a pair are held, the later one
// wins: D over A, down over up, and page down over page up. Left and right both apply and cancel.
// A held quit key still lets the turn happen and translateVector be set, but the camera does not
// move and the F toggle is skipped.
INSTANTIATE_TEST_SUITE_P(FreeLook, KeyTable, ::testing::Values(
    KeyCase{"Nothing",              {},                                   {0, 0, 0},    0, true, true},
    KeyCase{"A_Left",               {OIS::KC_A},                          {-50, 0, 0},  0, true, true},
    KeyCase{"D_Right",              {OIS::KC_D},                          {50, 0, 0},   0, true, true},
    KeyCase{"AAndD_Right",          {OIS::KC_A, OIS::KC_D},               {50, 0, 0},   0, true, true},
    KeyCase{"Up_Forward",           {OIS::KC_UP},                         {0, 0, -50},  0, true, true},
    KeyCase{"W_Forward",            {OIS::KC_W},                          {0, 0, -50},  0, true, true},
    KeyCase{"Down_Backward",        {OIS::KC_DOWN},                       {0, 0, 50},   0, true, true},
    KeyCase{"S_Backward",           {OIS::KC_S},                          {0, 0, 50},   0, true, true},
    KeyCase{"UpAndDown_Backward",   {OIS::KC_UP, OIS::KC_DOWN},           {0, 0, 50},   0, true, true},
    KeyCase{"WAndS_Backward",       {OIS::KC_W, OIS::KC_S},               {0, 0, 50},   0, true, true},
    KeyCase{"PgUp_Up",              {OIS::KC_PGUP},                       {0, 50, 0},   0, true, true},
    KeyCase{"PgDown_Down",          {OIS::KC_PGDOWN},                     {0, -50, 0},  0, true, true},
    KeyCase{"PgUpAndPgDown_Down",   {OIS::KC_PGUP, OIS::KC_PGDOWN},       {0, -50, 0},  0, true, true},
    KeyCase{"Right_TurnsRight",     {OIS::KC_RIGHT},                      {0, 0, 0},  -18, true, true},
    KeyCase{"Left_TurnsLeft",       {OIS::KC_LEFT},                       {0, 0, 0},   18, true, true},
    KeyCase{"LeftAndRight_Cancel",  {OIS::KC_LEFT, OIS::KC_RIGHT},        {0, 0, 0},    0, true, true},
    KeyCase{"TurnThenMove",         {OIS::KC_LEFT, OIS::KC_W},            {0, 0, -50}, 18, true, true},
    KeyCase{"Escape_Quits",         {OIS::KC_ESCAPE},                     {0, 0, 0},    0, false, true},
    KeyCase{"Q_Quits",              {OIS::KC_Q},                          {0, 0, 0},    0, false, true},
    KeyCase{"LeftWithEscape_TurnsButDoesNotMove",
                                    {OIS::KC_W, OIS::KC_LEFT, OIS::KC_ESCAPE}, {0, 0, -50}, 18, false, true},
    KeyCase{"EscapeComesBeforeToggles", {OIS::KC_ESCAPE, OIS::KC_F},      {0, 0, 0},    0, false, true},
    KeyCase{"F_TogglesStatistics",  {OIS::KC_F},                          {0, 0, 0},    0, true, false}),
    CaseName());

TEST_F(FreeLook, WAndSAreNotPolledWhileUpAndDownAreHeld)
{
    // W is polled only when up is not held, and S only when down is not held.
    frameWith({OIS::KC_UP, OIS::KC_DOWN}, 0.5f);
    EXPECT_EQ(std::count(keys.polled.begin(), keys.polled.end(), OIS::KC_W), 0);
    EXPECT_EQ(std::count(keys.polled.begin(), keys.polled.end(), OIS::KC_S), 0);
}

// ---- Cooldown of the toggle keys, frame by frame ----

struct TimelineFrame
{
    float seconds;
    std::set<KeyCode> held;
    // timeUntilNextToggle after the frame; the fields after it are the listener's state after the
    // frame.
    float cooldownAfter;
    bool statsOn;
    Ogre::TextureFilterOptions filtering;
    int sceneDetailIndex;
};

struct Timeline : NamedCase
{
    // timeUntilNextToggle set before the first frame.
    float cooldownBefore;
    std::vector<TimelineFrame> frames;
};

class CooldownTimeline : public FreeLook, public ::testing::WithParamInterface<Timeline> {};

TEST_P(CooldownTimeline, FramesInTurn)
{
    // Set on the listener so the timeline can start mid-cooldown.
    listener->timeUntilNextToggle = GetParam().cooldownBefore;
    int number = 0;
    for (const TimelineFrame& frame : GetParam().frames)
    {
        // Labels failures with the frame number, counting from 1.
        SCOPED_TRACE("frame " + std::to_string(++number));
        // No timeline holds a quit key, so every frame continues.
        EXPECT_TRUE(frameWith(frame.held, frame.seconds));
        EXPECT_FLOAT_EQ(listener->timeUntilNextToggle, frame.cooldownAfter);
        EXPECT_EQ(listener->statsOn, frame.statsOn);
        EXPECT_EQ(listener->filtering, frame.filtering);
        EXPECT_EQ(listener->sceneDetailIndex, frame.sceneDetailIndex);
    }
}

// Short names for the timelines; the listener starts at bilinear before any T press.
const auto BIL = Ogre::TFO_BILINEAR;
const auto TRI = Ogre::TFO_TRILINEAR;

// Each frame first takes its seconds off the cooldown while the cooldown is not below zero. A
// toggle then fires if its key is held and the cooldown is at most 0. R sets the cooldown to 0.5,
// and F or T set it to 1.0. For example, from 0.5 a 0.25 s frame leaves 0.25 and R waits; the next
// frame leaves 0, so R fires and sets 0.5.
INSTANTIATE_TEST_SUITE_P(FreeLook, CooldownTimeline, ::testing::Values(
    // Zero counts as run out: the held key fires in the second frame.
    Timeline{"HeldKeyFiresWhenCooldownReachesZero", 0.5f, {
        {0.25f, {OIS::KC_R}, 0.25f, true, BIL, 0},
        {0.25f, {OIS::KC_R}, 0.5f,  true, BIL, 1}}},
    // Once below zero the cooldown stops counting.
    Timeline{"IdleCooldownStopsOneFrameBelowZero", 0.5f, {
        {0.25f, {},           0.25f,  true, BIL, 0},
        {0.25f, {},           0.0f,   true, BIL, 0},
        {0.25f, {},          -0.25f,  true, BIL, 0},
        {0.25f, {},          -0.25f,  true, BIL, 0},
        {0.25f, {OIS::KC_R},  0.5f,   true, BIL, 1}}},
    // The first toggle row that fires blocks the others for its cooldown.
    Timeline{"FAndTTogetherFireOnlyF", 0.0f, {
        {0.5f, {OIS::KC_F, OIS::KC_T}, 1.0f, false, BIL, 0},
        {0.5f, {OIS::KC_T},            0.5f, false, BIL, 0},
        {0.5f, {OIS::KC_T},            1.0f, false, TRI, 0}}},
    Timeline{"HeldKeyRepeatsAfterEachCooldown", 0.0f, {
        {0.25f, {OIS::KC_R}, 0.5f,  true, BIL, 1},
        {0.25f, {OIS::KC_R}, 0.25f, true, BIL, 1},
        {0.25f, {OIS::KC_R}, 0.5f,  true, BIL, 2},
        {0.25f, {OIS::KC_R}, 0.25f, true, BIL, 2},
        {0.25f, {OIS::KC_R}, 0.5f,  true, BIL, 0}}}),
    CaseName());

// ---- The cycles behind T and R ----

TEST_F(FreeLook, TCyclesTheDefaultTextureFiltering)
{
    // Each step is what one more press of T leads to, starting from the bilinear default that
    // SetUp applies.
    struct Step { Ogre::TextureFilterOptions filtering; int aniso; Ogre::FilterOptions min, mip; };
    const Step cycle[] = {
        {Ogre::TFO_TRILINEAR,   1, Ogre::FO_LINEAR,      Ogre::FO_LINEAR},
        {Ogre::TFO_ANISOTROPIC, 8, Ogre::FO_ANISOTROPIC, Ogre::FO_LINEAR},
        {Ogre::TFO_BILINEAR,    1, Ogre::FO_LINEAR,      Ogre::FO_POINT},
    };
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const Step& step : cycle)
    {
        press(OIS::KC_T);
        EXPECT_EQ(listener->filtering, step.filtering);
        EXPECT_EQ(listener->aniso, step.aniso);
        // The listener's aniso is also pushed into the material manager's default.
        EXPECT_EQ(materials.getDefaultAnisotropy(), unsigned(step.aniso));
        EXPECT_EQ(materials.getDefaultTextureFiltering(Ogre::FT_MIN), step.min);
        EXPECT_EQ(materials.getDefaultTextureFiltering(Ogre::FT_MIP), step.mip);
        // Every T press restarts a cooldown of 1.0.
        EXPECT_FLOAT_EQ(listener->timeUntilNextToggle, 1.0f);
    }

    // A filtering outside the cycle stays, and is applied as it is.
    listener->filtering = Ogre::TFO_NONE;
    listener->aniso = 3;
    press(OIS::KC_T);
    EXPECT_EQ(listener->filtering, Ogre::TFO_NONE);
    EXPECT_EQ(listener->aniso, 3);
    EXPECT_EQ(materials.getDefaultAnisotropy(), 3u);
    // TFO_NONE gives no mip filtering.
    EXPECT_EQ(materials.getDefaultTextureFiltering(Ogre::FT_MIP), Ogre::FO_NONE);
}

TEST_F(FreeLook, RCyclesThePolygonMode)
{
    // Index 1 is wireframe, 2 is points and 0 is solid again, so the third press brings the camera
    // back to solid.
    const Ogre::PolygonMode cycle[] = {Ogre::PM_WIREFRAME, Ogre::PM_POINTS, Ogre::PM_SOLID};
    int index = 0;
    for (Ogre::PolygonMode mode : cycle)
    {
        press(OIS::KC_R);
        // sceneDetailIndex counts up modulo 3.
        EXPECT_EQ(listener->sceneDetailIndex, ++index % 3);
        EXPECT_EQ(camera->getPolygonMode(), mode);
        // R's cooldown is 0.5, half of T's.
        EXPECT_FLOAT_EQ(listener->timeUntilNextToggle, 0.5f);
    }
}

// ---- The statistics overlay behind F (and T) ----

TEST_F(FreeLook, FAndTShowOrHideTheOverlayAsStatsOnSays)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // Created before the listener is rebuilt, because the listener picks up the overlay when it is
    // built.
    Ogre::Overlay* overlay = overlays.create("Core/DebugOverlay");
    rebuildListener();
    ASSERT_EQ(listener->debugOverlay, overlay);
    // statsOn starts true, so the overlay starts shown.
    EXPECT_TRUE(overlay->isVisible());

    press(OIS::KC_F);
    EXPECT_FALSE(listener->statsOn);
    EXPECT_FALSE(overlay->isVisible());
    // T applies the overlay from statsOn, which is still false here.
    press(OIS::KC_T);
    EXPECT_FALSE(overlay->isVisible());
    press(OIS::KC_F);
    EXPECT_TRUE(listener->statsOn);
    EXPECT_TRUE(overlay->isVisible());

    // The overlay may differ from the user's wish: statsOn stays.
    listener->setDebugOverlayVisible(true);
    listener->setDebugOverlayVisible(false);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(listener->statsOn);

    // The listener goes first so it no longer points at the overlay when the overlay is destroyed.
    // Destroying the overlay also keeps WithoutTheOverlayFStillFlipsStatsOn, which expects no
    // overlay, from finding it.
    listener.reset();
    overlays.destroy(overlay);
}

TEST_F(FreeLook, WithoutTheOverlayFStillFlipsStatsOn)
{
    ASSERT_EQ(listener->debugOverlay, nullptr);
    // With no overlay, showing it must not throw, and F below must still work.
    EXPECT_NO_THROW(listener->setDebugOverlayVisible(true));
    press(OIS::KC_F);
    EXPECT_FALSE(listener->statsOn);
}

// ---- Screenshots ----

struct ScreenshotCase : NamedCase
{
    std::vector<int> earlierFiles;     // screenshot numbers already on disk
    std::vector<int> written;          // numbers the next presses write
};

class Screenshots : public FreeLook, public ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(Screenshots, EachPressWritesTheNextFreeNumber)
{
    // Screenshots are written to the working directory; old ones are removed so numbering depends
    // only on what this case puts there.
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind("screenshot_", 0) == 0)
            fs::remove(entry.path());
    for (int number : GetParam().earlierFiles)
        std::ofstream("screenshot_" + std::to_string(number) + ".png") << "earlier run";
    TestEngine::app().renderFrames(1);

    for (int number : GetParam().written)
    {
        const std::string name = "screenshot_" + std::to_string(number) + ".png";
        SCOPED_TRACE(name);
        press(OIS::KC_SYSRQ);
        // numScreenShots ends on the number of the file just written, for example 4 after skipping
        // 3 in EarlierFilesAreSkipped.
        EXPECT_EQ(listener->numScreenShots, Ogre::uint32(number));
        EXPECT_EQ(listener->debugText, "Saved: " + name);
        EXPECT_FLOAT_EQ(listener->timeUntilNextToggle, 0.5f);
        // A PNG file starts with one non-text byte followed by PNG, so the match is at offset 1.
        EXPECT_EQ(contents(name).find("PNG"), 1u);  // the PNG signature
    }
    for (int number : GetParam().earlierFiles)
        EXPECT_EQ(contents("screenshot_" + std::to_string(number) + ".png"), "earlier run");
}

// With 1 and 3 already on disk, the presses write 2 and then 4, skipping each taken number.
INSTANTIATE_TEST_SUITE_P(FreeLook, Screenshots, ::testing::Values(
    ScreenshotCase{"NumberedFromOne", {}, {1, 2}},
    ScreenshotCase{"EarlierFilesAreSkipped", {1, 3}, {2, 4}}),
    CaseName());

// ---- Camera details behind P ----

TEST_F(FreeLook, PShowsCameraDetailsUntilPressedAgain)
{
    press(OIS::KC_P);
    // Position as x y z, then orientation as w x y z.
    EXPECT_EQ(listener->debugText, "P: 0 0 500 O: 1 0 0 0");

    // Rebuilt on every frame, from where the camera is before it moves.
    frameWith({OIS::KC_W}, 0.5f);
    EXPECT_EQ(listener->debugText, "P: 0 0 500 O: 1 0 0 0");
    frameWith({}, 0.5f);
    // The W frame moved the camera 50 forward along -Z, and this next frame prints the new
    // position.
    EXPECT_EQ(listener->debugText, "P: 0 0 450 O: 1 0 0 0");

    // The details overwrite the screenshot line of the same frame.
    press(OIS::KC_SYSRQ);
    EXPECT_EQ(listener->debugText, "P: 0 0 450 O: 1 0 0 0");

    press(OIS::KC_P);
    // A second P clears the text, and later frames leave it empty.
    EXPECT_EQ(listener->debugText, "");
    frameWith({}, 0.5f);
    EXPECT_EQ(listener->debugText, "");
}

// ---- Mouse step: one frame of 0.5 s ----

struct MouseCase : NamedCase
{
    std::set<KeyCode> held;
    // While held, the right button pans the camera instead of turning it.
    bool rightButton;
    // Mouse motion in pixels since the last frame.
    int relX, relY;
    Ogre::Vector3 move;       // translateVector after the frame
    float yawDegrees;         // positive turns left
    float pitchDegrees;       // positive looks up
};

class MouseStep : public FreeLook, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseStep, OneFrameOfMotion)
{
    const MouseCase& c = GetParam();
    mouse.move(c.relX, c.relY, c.rightButton);
    EXPECT_TRUE(frameWith(c.held, 0.5f));

    EXPECT_TRUE(near(listener->translateVector, c.move));
    // rotX holds the yaw and rotY the pitch.
    EXPECT_NEAR(listener->rotX.valueDegrees(), c.yawDegrees, 1e-4);
    EXPECT_NEAR(listener->rotY.valueDegrees(), c.pitchDegrees, 1e-4);
    EXPECT_TRUE(near(camera->getOrientation(), turned(c.yawDegrees, c.pitchDegrees)));
    EXPECT_TRUE(near(camera->getPosition(), cameraStart + camera->getOrientation() * c.move));
}

// Turning is 0.13 degrees per pixel and is not scaled by frame time: 100 pixels right gives -13
// degrees of yaw, and -50, -20 give 6.5 and 2.6. With the right button held, the same rate moves
// the camera instead, x by relX and y by minus relY, added to any key move: D's 50 plus 1.3 is
// 51.3.
INSTANTIATE_TEST_SUITE_P(FreeLook, MouseStep, ::testing::Values(
    MouseCase{"StillMouse",              {},          false,   0,   0, {0, 0, 0},         0,    0},
    MouseCase{"RightwardTurnsRight",     {},          false, 100,   0, {0, 0, 0},       -13,    0},
    MouseCase{"DownwardLooksDown",       {},          false,   0, 100, {0, 0, 0},         0,  -13},
    MouseCase{"UpAndLeft",               {},          false, -50, -20, {0, 0, 0},       6.5f, 2.6f},
    MouseCase{"RightButtonPans",         {},          true,   10,  10, {1.3f, -1.3f, 0},  0,    0},
    MouseCase{"PanAddsToTheKeyMove",     {OIS::KC_D}, true,   10, -10, {51.3f, 1.3f, 0},  0,    0}),
    CaseName());

// ---- Which steps run for buffered and unbuffered devices ----

enum class Stick { None, Buffered, Unbuffered };

struct BufferingCase : NamedCase
{
    // Whether each device reports itself buffered.
    bool keysBuffered, mouseBuffered;
    Stick stick;
    bool prepared;            // this frame's values reset, cooldown counts down, camera moves
    // Whether the keyboard is polled for held keys.
    bool keysPolled;
    // Whether mouse motion turns the camera this frame.
    bool mouseStep;
};

class Buffering : public FreeLook, public ::testing::WithParamInterface<BufferingCase> {};

TEST_P(Buffering, OneFrame)
{
    const BufferingCase& c = GetParam();
    keys.setBuffered(c.keysBuffered);
    mouse.setBuffered(c.mouseBuffered);
    // Stick::None gives the listener no joystick; the double still exists so its capture count can
    // be read.
    JoystickDouble stick(c.stick == Stick::Buffered);
    listener->useDevices(&keys, &mouse, c.stick == Stick::None ? nullptr : &stick);

    // Leftovers of an earlier frame, and a cooldown still running.
    const Ogre::Vector3 oldMove(7, 7, 7);
    listener->translateVector = oldMove;
    listener->moveScale = 3;
    listener->rotScale = Ogre::Degree(4);
    listener->rotX = Ogre::Radian(0.5f);
    listener->rotY = Ogre::Radian(0.25f);
    listener->timeUntilNextToggle = 0.5f;
    mouse.move(100, 0, false);

    // At 0.25 s, moveScale is 100 * 0.25 = 25, rotScale is 36 * 0.25 = 9 degrees, the cooldown
    // drops to 0.5 - 0.25 = 0.25, and W moves 25 forward.
    EXPECT_TRUE(frameWith({OIS::KC_W}, 0.25f));

    // Every device given to the listener is captured once per frame, buffered or not.
    EXPECT_EQ(keys.captures, 1);
    EXPECT_EQ(mouse.captures, 1);
    EXPECT_EQ(stick.captures, c.stick == Stick::None ? 0 : 1);
    EXPECT_EQ(keys.polled.empty(), !c.keysPolled);

    // Polled keys give W's move; otherwise a prepared frame leaves zero, and an unprepared one
    // keeps the old (7, 7, 7).
    const Ogre::Vector3 move = c.keysPolled ? Ogre::Vector3(0, 0, -25) : c.prepared ? Ogre::Vector3::ZERO : oldMove;
    const float yaw = c.mouseStep ? -13 : c.prepared ? 0 : Ogre::Radian(0.5f).valueDegrees();
    const float pitch = c.prepared ? 0 : Ogre::Radian(0.25f).valueDegrees();
    EXPECT_TRUE(near(listener->translateVector, move));
    EXPECT_NEAR(listener->rotX.valueDegrees(), yaw, 1e-4);
    EXPECT_NEAR(listener->rotY.valueDegrees(), pitch, 1e-4);
    EXPECT_FLOAT_EQ(listener->moveScale, c.prepared ? 25.0f : 3.0f);
    EXPECT_FLOAT_EQ(listener->rotScale.valueDegrees(), c.prepared ? 9.0f : 4.0f);
    EXPECT_FLOAT_EQ(listener->timeUntilNextToggle, c.prepared ? 0.25f : 0.5f);

    // The camera moves only in a prepared frame; otherwise the leftover values are never applied
    // to it.
    if (c.prepared)
    {
        EXPECT_TRUE(near(camera->getOrientation(), turned(yaw, 0)));
        EXPECT_TRUE(near(camera->getPosition(), cameraStart + camera->getOrientation() * move));
    }
    else
    {
        EXPECT_TRUE(near(camera->getOrientation(), Ogre::Quaternion::IDENTITY));
        EXPECT_TRUE(near(camera->getPosition(), cameraStart));
    }
}

// Any unbuffered device, the joystick included, makes the frame prepare and move the camera. Keys
// are polled only when the keyboard is unbuffered, and the mouse turns the camera only when the
// mouse is unbuffered. With every device buffered, with or without a joystick, the frame changes
// nothing.
INSTANTIATE_TEST_SUITE_P(FreeLook, Buffering, ::testing::Values(
    BufferingCase{"AllBufferedNoJoystick",       true,  true,  Stick::None,       false, false, false},
    BufferingCase{"AllBuffered",                 true,  true,  Stick::Buffered,   false, false, false},
    BufferingCase{"OnlyTheJoystickUnbuffered",   true,  true,  Stick::Unbuffered, true,  false, false},
    BufferingCase{"KeysUnbufferedMouseBuffered", false, true,  Stick::None,       true,  true,  false},
    BufferingCase{"KeysBufferedMouseUnbuffered", true,  false, Stick::None,       true,  false, true},
    BufferingCase{"AllUnbuffered",               false, false, Stick::Unbuffered, true,  true,  true}),
    CaseName());
