/*
 * Tests the recording and replay of flights: pressing R starts and stops a recording that is
 * written to the next free flight_N.flight, FlightFile::read parses and checks such files, and
 * tape.replay flies one back frame by frame. The fixture connects the listener to queued keyboard,
 * mouse and pad devices and swaps the ship's terrain query for its own probe, putting the old one
 * back in TearDown. fly() queues one frame's Input, runs the frame and returns the ship's exact
 * Pose, so recorded and replayed flights can be compared bit for bit. The other tests feed the
 * reader malformed and unusual files, get in the way of the writer, limit file size, raise signals
 * and drive the replay's pace and camera from keys and pad.
 */
#include "CameraViews.h"
#include "ChaseCamera.h"
#include "FlightFile.h"
#include "FlightListenerTest.h"
#include "FlightTape.h"

#include <OgreException.h>

#include "InputLimits.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
    // Where the ship is after a frame, to the bit.
    struct Pose
    {
        // Compared by raw bytes in operator==, so a replay must reproduce the very same floats,
        // not merely close ones.
        Ogre::Vector3     position;
        Ogre::Quaternion  orientation;

        // memcmp compares the bit patterns: -0.0 and 0.0 count as different, and a NaN equals a
        // NaN with the same bits, unlike float ==.
        bool operator==(const Pose& other) const
        {
            return std::memcmp(&position, &other.position, sizeof position) == 0 &&
                   std::memcmp(&orientation, &other.orientation, sizeof orientation) == 0;
        }
    };

    // Lets gtest print a Pose when an EXPECT_EQ on poses fails, using Ogre's own printing of
    // vectors and quaternions.
    std::ostream& operator<<(std::ostream& out, const Pose& pose)
    {
        return out << pose.position << " " << pose.orientation;
    }

    // Files whose names begin with `name`, but for the file itself.
    std::vector<std::string> namesBeside(const std::string& name)
    {
        // Looks only in the current directory, not below it; the tests use this to check that no
        // temporary file was left next to a written flight.
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
        {
            const std::string other = entry.path().filename().string();
            // The prefix test: a name shorter than `name` compares unequal and is skipped, so for
            // "flight_1.flight" this finds e.g. "flight_1.flight.new" but not "flight_2.flight".
            if (other != name && other.compare(0, name.size(), name) == 0)
                found.push_back(other);
        }
        return found;
    }

    void removeFlights()
    {
        // Only the numbers 1 to 4 are removed; the numbered files these tests write stay within
        // that range.
        for (unsigned n = 1; n <= 4; ++n)
            fs::remove("flight_" + std::to_string(n) + ".flight");
    }

    // What happens in one frame of the recorded flight.
    struct Input
    {
        // The frame's time step, passed to frame().
        Ogre::Real                 seconds;
        // Applied before the releases on the same frame.
        std::vector<OIS::KeyCode>  presses;
        std::vector<OIS::KeyCode>  releases;
        // Relative motion; a frame with both zero sends no mouse event at all, even when rightHeld
        // is set.
        int                        mouseX, mouseY;
        bool                       rightHeld;
        // padValue is the axis position the pad is moved to; the layout's axis numbers are used
        // for padAxis.
        int                        padAxis, padValue;   // axis -1: none
        int                        padButton;           // -1: none; pressed then released
    };
}

class FlightTapeTest : public FlightListenerTest
{
protected:
    // Flight files are cleared before the test because the recorder picks the next free number,
    // and the tests expect their recording to be flight_1.flight.
    void SetUp() override
    {
        FlightListenerTest::SetUp();
        removeFlights();
        // The ship's own query is kept so TearDown can give it back; during the test the ship asks
        // `terrain` instead.
        ownProbe = ship->terrainQuery;
        ship->terrainQuery = &terrain;
        listener->useDevices(keyboard, mouse);
        listener->usePad(pad);
    }

    void TearDown() override
    {
        // The listener goes first: a listener destroyed while recording still leaves its file, so
        // removing the flights only afterwards keeps any such file from outliving the test.
        listener.reset();
        ship->terrainQuery = ownProbe;
        removeFlights();
        FlightListenerTest::TearDown();
    }

    Pose pose() const { return {ship->mainNode->getPosition(), ship->mainNode->getOrientation()}; }

    // Queues one frame's input on the devices, then flies the frame.
    Pose fly(const Input& in)
    {
        for (OIS::KeyCode key : in.presses)
            keyboard.press(key);
        for (OIS::KeyCode key : in.releases)
            keyboard.release(key);
        if (in.mouseX || in.mouseY)
            mouse.move(in.mouseX, in.mouseY, in.rightHeld);
        if (in.padAxis >= 0)
            pad.moveAxis(in.padAxis, in.padValue);
        if (in.padButton >= 0)
        {
            // A button given here is pressed and released within the same frame.
            pad.press(in.padButton);
            pad.release(in.padButton);
        }
        // frame() returns false when the run is to end; every frame of a recorded flight is
        // expected to keep it running.
        EXPECT_TRUE(frame(in.seconds));
        return pose();
    }

    // The probe the ship's terrainQuery points to for each test, built on the test scene.
    TerrainAt             terrain{scene};
    Ogre::RaySceneQuery*  ownProbe = nullptr;
    QueuedJoyStick        pad;
};

// Flies two frames before recording so that W, A and the pad's yaw axis are already held when the
// recording begins; the file must carry that state for the replay to match from its first frame.
TEST_F(FlightTapeTest, AReplayFliesEveryFrameAsRecordedToTheBit)
{
    const PadLayout& layout = listener->pad.layout;
    const int none = -1;
    const Input before[] = {
        {0.016f, {OIS::KC_W}, {}, 7, -3, false, none, 0, none},
        {0.017f, {OIS::KC_A}, {}, 0, 0, false, layout.yawAxis, 20000, none},
    };
    // The flight recorded: every kind of event, ragged time steps, the
    // terrain's lift (the ground is at 40) and the pad's jet.
    const Input recorded[] = {
        {0.0166f, {OIS::KC_E}, {OIS::KC_A}, 12, 5, false, none, 0, none},
        {0.02f,   {}, {}, -30, 8, false, layout.forwardAxis, -30000, none},
        {0.5f,    {OIS::KC_H}, {OIS::KC_E}, 0, 0, false, none, 0, layout.climbButton},
        {0.013f,  {OIS::KC_Q, OIS::KC_D}, {OIS::KC_H}, 4, 4, true, layout.pitchAxis, -12000, none},
        {0.25f,   {}, {OIS::KC_Q}, 9, -2, false, layout.forwardAxis, 0, layout.hudButton},
        {0.0171f, {OIS::KC_S}, {OIS::KC_W, OIS::KC_D}, 0, 0, false, layout.yawAxis, 0, none},
        {1.5f,    {OIS::KC_E}, {}, 300, -40, false, none, 0, none},
        {0.016f,  {}, {OIS::KC_S, OIS::KC_E}, 0, 0, false, layout.pitchAxis, 0, none},
    };
    // Starts above the ground, which the terrain puts at 40, so the terrain's lift plays a part in
    // the recorded heights.
    ship->mainNode->setPosition(0, 60, 0);
    for (const Input& in : before)
        fly(in);

    // R starts the recording on the next frame flown; the 8 recorded frames follow.
    keyboard.press(OIS::KC_R);
    std::vector<Pose> flown;
    for (const Input& in : recorded)
    {
        flown.push_back(fly(in));
        EXPECT_TRUE(listener->tape.isRecording());
    }
    // Guards against a flight that never changed height, in which the pose comparisons below would
    // prove little.
    EXPECT_NE(flown.front().position.y, flown.back().position.y);
    keyboard.press(OIS::KC_R);
    // The frame after the second R press ends the recording and writes the file, so lastWritten is
    // set only after it.
    fly({0.016f, {}, {}, 0, 0, false, none, 0, none});
    ASSERT_EQ("flight_1.flight", listener->tape.lastWritten());
    const FlightRecording flight = FlightFile::read("flight_1.flight");
    // One frame in the file for each recorded Input: the frame that ends the recording is not
    // among them.
    ASSERT_EQ(std::size(recorded), flight.frames.size());

    // A new listener and ship somewhere else: the replay puts them where
    // the recording began, and the keyboard's flight keys are held back.
    listener.reset();
    // A fresh listener has no recording state; it is given the same ship and devices, but no pad.
    listener = std::make_unique<FlightListener>(FlightEngine::app().window, FlightEngine::app().camera);
    listener->character = ship.get();
    listener->useDevices(keyboard, mouse);
    // Moved and turned away from where the recording began, so matching poses prove that replay
    // resets the ship's start.
    ship->mainNode->setPosition(500, 500, 500);
    ship->mainNode->setOrientation(Ogre::Quaternion(Ogre::Degree(33), Ogre::Vector3::UNIT_Y));
    listener->tape.replay(flight);
    for (std::size_t i = 0; i < flown.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        // A flight key pressed on frame 1 must not change the replayed poses; its release at the
        // end is held back as well.
        if (i == 1)
            keyboard.press(OIS::KC_W);
        EXPECT_TRUE(frame(recorded[i].seconds));   // the wall clock as it ran: one step a frame
        // framesFlown counts the recorded steps taken: one per wall frame here, since each frame's
        // time equals the recorded step.
        EXPECT_EQ(i + 1, listener->tape.framesFlown());
        EXPECT_EQ(flown[i], pose());
        EXPECT_TRUE(listener->tape.isReplaying());
        // find returning 0 means the status text begins with "REPLAY ".
        EXPECT_EQ(0u, listener->tape.status().find("REPLAY "));
    }

    // At its end the file's controls are let go: the user flies on.
    keyboard.release(OIS::KC_W);   // its press was held back, so is its release
    EXPECT_TRUE(frame(0.1f));
    EXPECT_FALSE(listener->tape.isReplaying());
    // After the replay's last frame nothing from the file stays held: both keyboard and pad
    // velocities are zero.
    EXPECT_EQ(Ogre::Vector3::ZERO, listener->velocity);
    EXPECT_EQ(Ogre::Vector3::ZERO, listener->pad.velocity);
    keyboard.press(OIS::KC_W);
    EXPECT_TRUE(frame(0.1f));
    // W alone, with the ship facing +z, gives exactly the tuned forward speed on z.
    EXPECT_EQ(Ogre::Vector3(0, 0, FlightTuning::forwardSpeed), listener->velocity);
}

TEST_F(FlightTapeTest, RecordingsAreNumberedAndWrittenHoweverTheRunEnds)
{
    // A file that is no flight takes the number 1: the recorder must skip it and never overwrite
    // it.
    std::ofstream("flight_1.flight") << "an earlier flight";

    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.5f));
    // Shown in whole minutes and seconds: 0:00 after 0.5 s, 0:01 once the further 0.75 s has
    // passed.
    EXPECT_EQ("REC 0:00", listener->tape.status());
    keyboard.press(OIS::KC_W);
    EXPECT_TRUE(frame(0.75f));
    EXPECT_EQ("REC 0:01", listener->tape.status());
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.1f));
    EXPECT_EQ("flight_2.flight", listener->tape.lastWritten()) << "the next free number";
    EXPECT_EQ("Saved flight_2.flight", listener->tape.status());

    // Escape ends the run while recording: the listener goes, the file stays.
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.1f));
    keyboard.press(OIS::KC_ESCAPE);
    // Escape ends the run: frame() returns false, and that frame still counts as the recording's
    // second frame.
    EXPECT_FALSE(frame(0.1f));
    listener.reset();
    // Read only after the listener is gone; the file is complete with its two frames.
    const FlightRecording last = FlightFile::read("flight_3.flight");
    EXPECT_EQ(2u, last.frames.size());
    EXPECT_TRUE(last.events.empty()) << "Escape is the program's key, not the flight's";

    std::ifstream earlier("flight_1.flight");
    EXPECT_EQ("an earlier flight", std::string(std::istreambuf_iterator<char>(earlier), {}));
}

TEST_F(FlightTapeTest, AFileThatIsNoFlightIsRefusedByNameAndLine)
{
    const std::string header = "vorlan-flight 1\nprogram 1.0.0\nterrain 0123456789abcdef\n"
                               "ship 0 60 0 1 0 0 0\ncamera 0 0 0 0 0 0\ncontrols 0 0 0 0 0\n"
                               "pad 0 0 0 0 0 0 0 0 0\njet 0 1\ncockpit 1 0\n";
    struct Case
    {
        const char*  what;
        std::string  text;
        // Matched as a substring of the exception's description; a null message marks a file that
        // must be accepted.
        const char*  message;   // a part of it
    };
    const Case cases[] = {
        {"a good one",              header + "key+ 17\nframe 0.016\nend 1\n", nullptr},
        {"empty",                   "", "hostile.flight line 1: this is no flight file"},
        {"binary",                  std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1: this is no flight file"},
        {"cut short in the header", "vorlan-flight 1\nprogram 1.0.0\n", "line 2: the file ends where a 'terrain' line belongs"},
        {"cut short in the frames", header + "frame 0.016\nkey+ 17\n", "line 11: the file ends without its 'end' line"},
        {"a newer format",          "vorlan-flight 2\n", "line 1: the file is of format 2"},
        {"a time step not a number", header + "frame nan\nend 1\n", "line 10: 'nan' is outside the range"},
        {"a negative time step",    header + "frame -0.5\nend 1\n", "line 10: '-0.5' is outside the range allowed, 0 to 60"},
        {"an hour's time step",     header + "frame 3600\nend 1\n", "line 10: '3600' is outside the range allowed, 0 to 60"},
        {"a time step beyond float", header + "frame 1e308\nend 1\n", "line 10: '1e308' is outside the range allowed, 0 to 60"},
        {"a number and a word",     header + "frame 1e308s\nend 1\n", "line 10: '1e308s' is no number"},
        {"an unknown event",        header + "teleport 5\nframe 0.1\nend 1\n", "line 10: unknown line 'teleport'"},
        {"a key beyond the codes",  header + "key+ 4096\nframe 0.1\nend 1\n", "line 10: '4096' is outside the range"},
        {"a word for a number",     header + "mouse 1 two 0\nframe 0.1\nend 1\n", "line 10: 'two' is no whole number"},
        {"a value too many",        header + "axis 1 2 3\nframe 0.1\nend 1\n", "line 10: 'axis' takes 2 values, not 3"},
        {"frames miscounted",       header + "frame 0.1\nend 5\n", "line 11: the file says 5 frames but has 1"},
        {"more after the end",      header + "end 0\nkey+ 17\n", "line 11: nothing may follow"},
        {"a ship far away",         "vorlan-flight 1\nprogram 1\nterrain 0\nship 1e30 0 0 1 0 0 0\n", "line 4: '1e30' is outside"},
        {"a ship beyond float",     "vorlan-flight 1\nprogram 1\nterrain 0\nship 0 -1e39 0 1 0 0 0\n", "line 4: '-1e39' is outside"},
        {"no rotation",             "vorlan-flight 1\nprogram 1\nterrain 0\nship 0 0 0 0.5 0 0 0\n", "line 4: the ship's orientation is no rotation"},
        {"a line without end",      header + std::string(100000, 'x'), "line 10: the line is longer than the 256"},
        // The program's keys, which no recording holds: a file may not
        // take screenshots, end the run, record or show the statistics.
        {"Print Screen",            header + "key+ 183\nframe 0.1\nend 1\n", "line 10: 'key+ 183' is a key of the program's"},
        {"Escape",                  header + "frame 0.1\nkey+ 1\nframe 0.1\nend 2\n", "line 11: 'key+ 1' is a key of the program's"},
        {"R released",              header + "key- 19\nframe 0.1\nend 1\n", "line 10: 'key- 19' is a key of the program's"},
        {"F",                       header + "key+ 33\nframe 0.1\nend 1\n", "line 10: 'key+ 33' is a key of the program's"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Binary and truncating, so NUL bytes and "\r\n" reach the file unchanged and each case
        // replaces the previous one entirely.
        std::ofstream("hostile.flight", std::ios::binary | std::ios::trunc) << c.text;
        // The good case has one "frame" line and "end 1", so one frame is read.
        if (!c.message)
        {
            EXPECT_EQ(1u, FlightFile::read("hostile.flight").frames.size());
            continue;
        }
        // Returning normally counts as a failure; only an Ogre::Exception is caught, so any other
        // exception type escapes and fails the test too.
        try
        {
            FlightFile::read("hostile.flight");
            ADD_FAILURE() << "read";
        }
        catch (const Ogre::Exception& e)
        {
            EXPECT_NE(std::string::npos, e.getDescription().find(c.message)) << e.getDescription();
        }
    }

    // What is no file at all, or far too large to be one.
    fs::remove_all("hostile");
    fs::create_directory("hostile");
    // Opening a FIFO for reading blocks until a writer appears, so the reader has to recognise the
    // pipe by its type.
    ASSERT_EQ(0, mkfifo("hostile/pipe.flight", 0600));
    // The relative target resolves inside hostile/, so following the link leads to the pipe and
    // the reader reports the pipe.
    fs::create_symlink("pipe.flight", "hostile/link.flight");
    fs::create_directory("hostile/folder.flight");
    std::ofstream("hostile/huge.flight").close();
    // 16 << 20 is 16777216 bytes, the limit in the messages below; one byte more must be refused
    // by its size alone.
    fs::resize_file("hostile/huge.flight", (16u << 20) + 1);
    // A file whose size says nothing of what it holds: 0 bytes, as the
    // system's own files say, and far more than any limit to read.
    const char* const saysNothing = "/proc/self/pagemap";
    // Linux reports size 0 for this file although reading it yields far more, so the reader must
    // count the bytes it actually reads rather than trust the size.
    ASSERT_EQ(0u, fs::file_size(saysNothing));
    const std::pair<const char*, const char*> files[] = {
        {saysNothing,             "/proc/self/pagemap holds more than the 16777216 bytes"},
        {"hostile/pipe.flight",   "hostile/pipe.flight is a named pipe"},
        {"hostile/link.flight",   "hostile/link.flight is a named pipe"},
        {"hostile/folder.flight", "hostile/folder.flight is a folder"},
        {"hostile/huge.flight",   "hostile/huge.flight holds 16777217 bytes (16.0 MiB), more than the 16777216 bytes (16.0 MiB) allowed"},
        {"hostile/none.flight",   "Cannot open the flight file hostile/none.flight"},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.first);
        try
        {
            FlightFile::read(file.first);
            ADD_FAILURE() << "read";
        }
        catch (const Ogre::Exception& e)
        {
            EXPECT_NE(std::string::npos, e.getDescription().find(file.second)) << e.getDescription();
        }
    }
    fs::remove_all("hostile");
    fs::remove("hostile.flight");
}

TEST_F(FlightTapeTest, AFilesWordsReachTheLogOnlyAsText)
{
    // Everything after the program and terrain lines; each word below is written into both of
    // those lines.
    const std::string start = "ship 0 60 0 1 0 0 0\ncamera 0 0 0 0 0 0\ncontrols 0 0 0 0 0\n"
                              "pad 0 0 0 0 0 0 0 0 0\njet 0 1\ncockpit 1 0\nframe 0.1\nend 1\n";
    // word in the file | as it is shown
    const std::pair<std::string, std::string> words[] = {
        {"1.0.0",                      "1.0.0"},
        {"\x1b]0;title\x07",           "?]0;title?"},
        {"\x1b[2J\x1b[31mred\x7f",     "?[2J?[31mred?"},
        {std::string(200, 'v'),        std::string(200, 'v')},
    };
    for (const auto& word : words)
    {
        SCOPED_TRACE(word.second);
        std::ofstream("shown.flight", std::ios::binary | std::ios::trunc)
            << "vorlan-flight 1\nprogram " << word.first << "\nterrain " << word.first << "\n" << start;
        const FlightRecording flight = FlightFile::read("shown.flight");
        EXPECT_EQ(word.second, flight.program);
        EXPECT_EQ(word.second, flight.terrain);
    }
    fs::remove("shown.flight");
}

TEST_F(FlightTapeTest, AReplayKeepsTheShipAndItsCameraWithinTheWorld)
{
    // Each position the ship, its chase camera and the camera's target take must stay within this
    // distance of the origin on every axis.
    const Ogre::Real far = Ogre::Real(InputLimits::FARTHEST_POSITION);
    // Where the file starts the ship, and the velocity it flies on with
    // (along the world's axes: the ship faces +z), a minute a frame.
    struct Case
    {
        const char*    what;
        Ogre::Vector3  start;
        Ogre::Vector3  velocity;
        Ogre::Vector3  edge;       // where it ends up
    };
    // Each velocity would carry the ship far past the edge within the 40 frames; the expected edge
    // is the start with each axis moving along a velocity component held at plus or minus far,
    // e.g. "to the right" ends at x = -far while z keeps 0.5e6.
    const Case cases[] = {
        {"forward",           {0, 60, 0},          {0, 0, 1e5f},         {0, 60, far}},
        {"back from the edge", {0, 60, -0.99e6f},  {0, 0, -1e5f},        {0, 60, -far}},
        {"to the left, up",   {0, 60, 0},          {1e5f, 1e5f, 0},      {far, far, 0}},
        {"to the right",      {-0.5e6f, 60, 0.5e6f}, {-1e5f, 0, 0},     {-far, 60, 0.5e6f}},
    };
    // A real chase camera, so its camera and target nodes are checked against the edge as well as
    // the ship.
    ChaseCamera chase("FarCam", scene, nullptr);
    listener->chaseCamera = &chase;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FlightRecording flight;
        flight.program = "1.0.0";
        flight.terrain = "0";
        // The ship starts at c.start facing +z with c.velocity; the remaining members are fixed
        // values for every case.
        flight.start = {c.start, Ogre::Quaternion::IDENTITY, c.start, c.start, c.velocity, Ogre::Vector2::ZERO,
                        {0, 0, 0, 0}, false, false, Ogre::Vector3::ZERO, false, 1, true, 0};
        // Forty frames, each the longest time step a file may hold.
        for (int i = 0; i < 40; ++i)
            flight.frames.push_back({0, Ogre::Real(InputLimits::LONGEST_TIME_STEP)});
        // What the reader takes: it flies as read.
        std::ofstream("far.flight", std::ios::binary | std::ios::trunc) << FlightFile::text(flight);
        listener->tape.replay(FlightFile::read("far.flight"));
        // Runs until the replay ends, checking after every frame; do-while ensures at least one
        // frame is checked.
        do
        {
            ASSERT_TRUE(frame(Ogre::Real(InputLimits::LONGEST_TIME_STEP)));
            for (const Ogre::Vector3& at : {ship->mainNode->getPosition(), chase.cameraNode->getPosition(),
                                            chase.targetNode->getPosition()})
                for (int axis = 0; axis < 3; ++axis)
                    ASSERT_LE(std::fabs(at[axis]), far) << at;
        } while (listener->tape.isReplaying());
        // Exact equality: the ship stops on the edge, not near it.
        EXPECT_EQ(c.edge, ship->mainNode->getPosition());

        // A recording begun at the world's edge reads back.
        keyboard.press(OIS::KC_W);
        keyboard.press(OIS::KC_R);
        // Two long frames with W held push the ship against the edge again while recording.
        EXPECT_TRUE(frame(60));
        EXPECT_TRUE(frame(60));
        keyboard.press(OIS::KC_R);
        keyboard.release(OIS::KC_W);
        EXPECT_TRUE(frame(0.016f));
        const FlightRecording edge = FlightFile::read(listener->tape.lastWritten());
        // The start written at the edge is within the range the reader allows, so the file reads
        // back.
        EXPECT_EQ(c.edge, edge.start.shipPosition);
        removeFlights();
    }
    // Cleared before `chase`, a local, is destroyed, so the listener never holds a pointer to a
    // camera that is gone.
    listener->chaseCamera = nullptr;
    fs::remove("far.flight");
}

TEST_F(FlightTapeTest, ARecordingIsWrittenWhateverLiesInTheWay)
{
    // Absolute, so the symlink made below points at this file whatever directory the link resolves
    // from.
    const fs::path elsewhere = fs::absolute("elsewhere.txt");
    // What lies where a fixed name for the file being written would be.
    struct Case
    {
        const char*            what;
        std::function<void()>  lay;
    };
    // Each case puts something at flight_1.flight.new; the recording must still be saved as
    // flight_1.flight.
    const Case cases[] = {
        {"a folder",        [] { fs::create_directory("flight_1.flight.new"); }},
        {"a dangling link", [] { fs::create_symlink("nowhere", "flight_1.flight.new"); }},
        {"a link to a file elsewhere", [&] {
             std::ofstream(elsewhere) << "not a flight";
             fs::create_symlink(elsewhere, "flight_1.flight.new");
         }},
        {"a file",          [] { std::ofstream("flight_1.flight.new") << "left over"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.lay();
        keyboard.press(OIS::KC_R);
        EXPECT_TRUE(frame(0.1f));
        keyboard.press(OIS::KC_W);
        EXPECT_TRUE(frame(0.1f));
        keyboard.press(OIS::KC_R);
        EXPECT_TRUE(frame(0.1f));
        EXPECT_EQ("Saved flight_1.flight", listener->tape.status());
        // The one event is W's press; the R presses that start and stop the recording are not
        // recorded.
        EXPECT_EQ(1u, FlightFile::read("flight_1.flight").events.size());
        // The obstacle is still the only name beside the flight, so the writer left no temporary
        // file of its own.
        EXPECT_EQ(std::vector<std::string>{"flight_1.flight.new"}, namesBeside("flight_1.flight"))
            << "nothing of the write is left beside it";
        // W is let go before the next case so no case starts with it held.
        keyboard.release(OIS::KC_W);
        EXPECT_TRUE(frame(0.1f));
        removeFlights();
        // remove_all removes a folder with its contents and a link without following it, so the
        // file `elsewhere` survives to be checked.
        fs::remove_all("flight_1.flight.new");
    }
    std::ifstream kept(elsewhere);
    EXPECT_EQ("not a flight", std::string(std::istreambuf_iterator<char>(kept), {}));
    fs::remove(elsewhere);

    // A write that fails half-way leaves nothing behind: a file-size limit
    // above the test's log, below the flight's size.
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    // SIGXFSZ ends the process by default; ignored, an over-limit write fails with an error
    // instead.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // The error_code form of file_size reports a missing log instead of throwing.
    std::error_code noLog;
    // The limit leaves 64 KiB (64 << 10) for the test's log to grow, far less than the flight
    // below needs.
    small.rlim_cur = fs::file_size("Ogre.log", noLog) + (64 << 10);
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.1f));
    // Twenty thousand motions with the right button held, all recorded in one frame, make the
    // flight's text large.
    for (int i = 0; i < 20000; ++i)
        mouse.move(i, -i, true);
    EXPECT_TRUE(frame(0.1f));
    keyboard.press(OIS::KC_R);
    // Set after R is queued but before the frame that writes, so only the write meets the limit.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    EXPECT_TRUE(frame(0.1f));
    // Restored straight after the write so that nothing else in the test meets the small limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    EXPECT_EQ("Flight not saved", listener->tape.status());
    // A failed write leaves neither the flight nor any temporary file beside it.
    EXPECT_TRUE(namesBeside("flight_1.flight").empty());
    EXPECT_FALSE(fs::exists("flight_1.flight"));
}

TEST_F(FlightTapeTest, SigtermWhileRecordingEndsTheFlightAsEscapeDoes)
{
    // SCOPED_TRACE prints the signal number in any failure below.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signal);
        // However the test was started: a signal ignored from the start
        // stays ignored.
        std::signal(signal, SIG_DFL);
        // Each signal gets a new listener, made after the signal's disposition was set to the
        // default.
        listener.reset();
        listener = std::make_unique<FlightListener>(FlightEngine::app().window, FlightEngine::app().camera);
        listener->character = ship.get();
        listener->useDevices(keyboard, mouse);
        keyboard.press(OIS::KC_R);
        EXPECT_TRUE(frame(0.1f));
        keyboard.press(OIS::KC_W);
        EXPECT_TRUE(frame(0.1f));
        // raise returns 0 and the test goes on, so the signal did not end the process.
        ASSERT_EQ(0, std::raise(signal)) << "the program goes on after the signal";
        // The frame after the signal ends the run just as Escape does.
        EXPECT_FALSE(frame(0.1f));
        // Written in that frame, before the program's end begins.
        const FlightRecording written = FlightFile::read("flight_1.flight");
        // The one event is W's press.
        EXPECT_EQ(1u, written.events.size());
        listener.reset();
        removeFlights();
    }
    // A second signal is the system's again: no test sends it.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}

TEST_F(FlightTapeTest, ARecordingThatFillsItsFileGoesOnInTheNextAndEachPartReplays)
{
    // The writer's limit for one file, checked below against the first file's size.
    const std::uintmax_t largest = InputLimits::LARGEST_FLIGHT_FILE;
    // A flight with the mouse busy: thousands of motions a frame (the
    // right button held, so that they do not steer), then one small turn.
    const int MOTIONS = 8000;
    // 8000 lines of at most 21 bytes ("mouse 10999 -10000 2\n", the widest x being 10000 + 999)
    // plus 64 bytes: 168064 bytes, an upper bound on one frame's text.
    const std::uintmax_t LONGEST_FRAME = MOTIONS * std::strlen("mouse 10999 -10000 2\n") + 64;
    // Each busy frame adds thousands of motions that do not steer and one small turn that does, so
    // the ship's pose keeps changing.
    const auto busyFrame = [&] {
        for (int i = 0; i < MOTIONS; ++i)
            mouse.move(10000 + i % 1000, -10000, true);
        mouse.move(3, -1);
        return fly({0.016f, {}, {}, 0, 0, false, -1, 0, -1});
    };
    ship->mainNode->setPosition(0, 60, 0);
    keyboard.press(OIS::KC_W);
    keyboard.press(OIS::KC_R);
    std::vector<Pose> flown;
    // lastWritten stays empty until the first file is full and written; 1000 frames is a cap that
    // stops a recording that never fills.
    while (listener->tape.lastWritten().empty())
    {
        flown.push_back(busyFrame());
        ASSERT_LT(flown.size(), 1000u) << "the file never filled";
        EXPECT_TRUE(listener->tape.isRecording());
    }
    const std::size_t firstFrames = flown.size() - 1;   // the last frame flown went to the next file
    EXPECT_EQ("flight_1.flight is full: recording on in the next file", listener->cockpit.hud.note());
    // Three more frames go into the second file before R ends the recording.
    for (int i = 0; i < 3; ++i)
        flown.push_back(busyFrame());
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.016f));
    ASSERT_EQ("flight_2.flight", listener->tape.lastWritten());

    // The first file is as large as a file may be, to a frame.
    const std::uintmax_t size = fs::file_size("flight_1.flight");
    EXPECT_LE(size, largest);
    // Filled to within one frame of the limit: the first file was not closed early.
    EXPECT_GT(size, largest - LONGEST_FRAME);

    // Each file replays as it was flown, the second from where the first
    // ended: nothing of the flight is lost between them.
    const std::pair<const char*, std::size_t> parts[] = {{"flight_1.flight", 0}, {"flight_2.flight", firstFrames}};
    for (const auto& part : parts)
    {
        SCOPED_TRACE(part.first);
        const FlightRecording flight = FlightFile::read(part.first);
        // The second file holds the frame that filled the first plus the three flown after it.
        ASSERT_EQ(part.second == 0 ? firstFrames : flown.size() - firstFrames, flight.frames.size());
        // Each part replays on a new listener, as a file opened on its own would be.
        listener.reset();
        listener = std::make_unique<FlightListener>(FlightEngine::app().window, FlightEngine::app().camera);
        listener->character = ship.get();
        listener->useDevices(keyboard, mouse);
        listener->tape.replay(flight);
        for (std::size_t i = 0; i < flight.frames.size(); ++i)
        {
            // Each wall frame lasts 0.016 s, the recorded step, so one step is flown per frame.
            EXPECT_TRUE(frame(0.016f));
            ASSERT_EQ(flown[part.second + i], pose()) << "frame " << i;
        }
    }

    // At the reader's limit to the byte the file is read; a byte more is
    // refused. Blank lines and comments pad it.
    std::string text;
    {
        std::ifstream file("flight_1.flight", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::string padding;
    // Whole comment lines of 202 bytes while another fits, then single newlines for the rest; e.g.
    // with 500 bytes to fill: two comment lines (404 bytes) and 96 newlines.
    while (padding.size() + 202 < largest - text.size())
        padding += "#" + std::string(200, '-') + "\n";
    padding += std::string(largest - text.size() - padding.size(), '\n');
    // Inserted before the last "end " line, so the frames and their count are unchanged.
    text.insert(text.rfind("end "), padding);
    ASSERT_EQ(largest, text.size());
    std::ofstream("flight_1.flight", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(firstFrames, FlightFile::read("flight_1.flight").frames.size());
    // One byte beyond the limit, so this read must be refused by size.
    std::ofstream("flight_1.flight", std::ios::binary | std::ios::app) << "\n";
    try
    {
        FlightFile::read("flight_1.flight");
        ADD_FAILURE() << "a byte beyond the limit was read";
    }
    catch (const Ogre::Exception& e)
    {
        EXPECT_NE(std::string::npos, e.getDescription().find("flight_1.flight holds")) << e.getDescription();
    }
}

TEST_F(FlightTapeTest, AReplayedProgramKeyGoesNoFurtherThanTheTape)
{
    // A recording made in the program, not read from a file: the reader
    // refuses these keys, and the replay passes none of them on either.
    for (OIS::KeyCode key : {OIS::KC_ESCAPE, OIS::KC_SYSRQ, OIS::KC_F, OIS::KC_R})
    {
        SCOPED_TRACE(key);
        FlightRecording flight;
        flight.program = "1.0.0";
        flight.terrain = "0";
        flight.start = {Ogre::Vector3(0, 60, 0), Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO,
                        Ogre::Vector3::ZERO, Ogre::Vector2::ZERO, {0, 0, 0, 0}, false, false, Ogre::Vector3::ZERO,
                        false, 1, true, 0};
        // Each key is pressed and then released within the replay.
        flight.events = {{FlightRecording::Event::KEY_DOWN, key, 0, 0, 0},
                         {FlightRecording::Event::KEY_UP, key, 0, 0, 0}};
        flight.frames = {{2, 0.1f}, {2, 2.0f}};
        const bool statsWere = listener->statsOn;
        // With both cooldowns at zero, a key passed on would toggle the statistics or take a
        // screenshot at once, so the checks below would see it.
        listener->statisticsCooldown = listener->screenshotCooldown = 0;
        listener->tape.replay(flight);
        // Escape replayed does not end the run.
        EXPECT_TRUE(frame(0.1f)) << "the run goes on";
        EXPECT_TRUE(frame(2.0f));
        EXPECT_TRUE(frame(0.1f));
        EXPECT_FALSE(listener->tape.isReplaying());
        // R replayed does not start a recording.
        EXPECT_FALSE(listener->tape.isRecording());
        EXPECT_EQ(statsWere, listener->statsOn);
        EXPECT_FALSE(fs::exists("screenshot_1.png"));
    }
}

TEST_F(FlightTapeTest, AReplayFliesTheSameStepsAtEverySpeedPausedOrRestarted)
{
    // A flight with ragged time steps, keys, mouse and the terrain's lift;
    // the keys that watch a flight pressed while it is recorded.
    const int none = -1;
    // Takes in the keys that watch a replay (Space, [, ], Backspace and C), pressed while
    // recording; none of them may be written to the file.
    const Input recorded[] = {
        {0.0166f, {OIS::KC_W, OIS::KC_SPACE}, {}, 12, 5, false, none, 0, none},
        {0.02f,   {OIS::KC_E, OIS::KC_C}, {OIS::KC_SPACE}, -30, 8, false, none, 0, none},
        {0.05f,   {OIS::KC_LBRACKET}, {OIS::KC_E}, 0, 0, false, none, 0, none},
        {0.013f,  {OIS::KC_D, OIS::KC_RBRACKET}, {OIS::KC_C}, 4, 4, false, none, 0, none},
        {0.025f,  {OIS::KC_BACK}, {OIS::KC_D}, 9, -2, false, none, 0, none},
        {0.0171f, {OIS::KC_S}, {OIS::KC_W}, 0, 0, false, none, 0, none},
        {0.04f,   {}, {}, 30, -4, false, none, 0, none},
        {0.016f,  {}, {OIS::KC_S}, -7, 0, false, none, 0, none},
        {0.03f,   {OIS::KC_A}, {}, 0, 9, false, none, 0, none},
        {0.016f,  {}, {OIS::KC_A}, 0, 0, false, none, 0, none},
    };
    // Low enough that the terrain's lift acts on the flight.
    ship->mainNode->setPosition(0, 45, 0);
    keyboard.press(OIS::KC_R);
    std::vector<Pose> flown;
    for (const Input& in : recorded)
        flown.push_back(fly(in));
    keyboard.press(OIS::KC_R);
    fly({0.016f, {}, {}, 0, 0, false, none, 0, none});
    // These watching keys were never released during the recording; they are let go here so they
    // are not held when the replay starts.
    keyboard.release(OIS::KC_LBRACKET);
    keyboard.release(OIS::KC_RBRACKET);
    keyboard.release(OIS::KC_BACK);
    EXPECT_TRUE(frame(0.016f));
    const FlightRecording flight = FlightFile::read("flight_1.flight");
    ASSERT_EQ(std::size(recorded), flight.frames.size());
    // The check treats kinds up to KEY_UP as the key events.
    for (const FlightRecording::Event& event : flight.events)
        for (OIS::KeyCode watching : {OIS::KC_SPACE, OIS::KC_LBRACKET, OIS::KC_RBRACKET, OIS::KC_BACK, OIS::KC_C})
            EXPECT_FALSE(event.kind <= FlightRecording::Event::KEY_UP && event.code == watching)
                << "a key that watches the flight was recorded: " << watching;

    // How the replay is watched: keys pressed before given wall-clock
    // frames, the time those frames take, and what the display says at the
    // end of one of them.
    struct Case
    {
        const char*                                         what;
        Ogre::Real                                          wallStep;
        // Each key listed is pressed and released just before the given wall frame.
        std::vector<std::pair<int, std::vector<OIS::KeyCode>>>  keysBefore;   // wall frame, keys pressed
        std::pair<int, std::string>                         shown;        // wall frame, the display's line
    };
    // One [ halves the pace, as "restarted" shows (1/2x), yet three give 1/4x, so the pace goes no
    // lower; likewise three ] give 4x.
    const Case cases[] = {
        {"1/4x",                 0.01f, {{0, {OIS::KC_LBRACKET, OIS::KC_LBRACKET, OIS::KC_LBRACKET}}},
                                 {5, "REPLAY 0:00 / 0:00  1/4x"}},
        {"1x",                   0.01f, {}, {3, "REPLAY 0:00 / 0:00  1x"}},
        {"4x",                   0.02f, {{0, {OIS::KC_RBRACKET, OIS::KC_RBRACKET, OIS::KC_RBRACKET}}},
                                 {1, "REPLAY 0:00 / 0:00  4x"}},
        {"paused and resumed",   0.01f, {{4, {OIS::KC_SPACE}}, {30, {OIS::KC_SPACE, OIS::KC_RBRACKET}}},
                                 {20, "REPLAY 0:00 / 0:00  PAUSED"}},
        {"restarted",            0.01f, {{6, {OIS::KC_BACK}}, {9, {OIS::KC_BACK, OIS::KC_LBRACKET}}},
                                 {12, "REPLAY 0:00 / 0:00  1/2x"}},
        {"every camera",         0.01f, {{2, {OIS::KC_C}}, {5, {OIS::KC_C}}, {8, {OIS::KC_C}}},
                                 {6, "REPLAY 0:00 / 0:00  1x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ship->mainNode->setPosition(500, 500, 500);
        // The ship is moved away first, so the replay must restore the recording's start each
        // time.
        listener->tape.replay(flight);
        std::size_t mostInAFrame = 0, framesStill = 0, restarts = 0, before = 0;
        // Runs wall frames until the replay ends, with 1000 as a cap against a replay that never
        // ends.
        for (int wall = 0; listener->tape.isReplaying(); ++wall)
        {
            ASSERT_LT(wall, 1000) << "the replay never ended";
            for (const auto& keys : c.keysBefore)
                if (keys.first == wall)
                    for (OIS::KeyCode key : keys.second)
                    {
                        keyboard.press(key);
                        keyboard.release(key);
                    }
            const Pose was = pose();
            ASSERT_TRUE(frame(c.wallStep));
            const std::size_t now = listener->tape.framesFlown();
            // The frame that ends the replay is not checked: the pose belongs to the user again.
            if (!listener->tape.isReplaying())
                break;
            // framesFlown going down means the replay went back to its start.
            if (now < before)
                ++restarts;
            else
                mostInAFrame = std::max(mostInAFrame, now - before);
            before = now;
            // Whatever the pace, the ship is where the recording had it
            // after the same step; between steps it stays where it is.
            if (now == 0)
                EXPECT_EQ(flight.start.shipPosition, ship->mainNode->getPosition()) << "wall frame " << wall;
            else
                ASSERT_EQ(flown[now - 1], pose()) << "step " << now << ", wall frame " << wall;
            // Wall frames in which no step was flown, e.g. while paused or at 1/4x pace with 0.01
            // s frames.
            if (pose() == was)
                ++framesStill;
            if (wall == c.shown.first)
            {
                EXPECT_EQ(c.shown.second, listener->tape.status());
            }
        }
        // `before` holds the last count seen while replaying, so the whole flight was stepped
        // through.
        EXPECT_EQ(flown.size(), before) << "the whole flight flown";
        const std::string what = c.what;
        if (what == "4x")
        {
            EXPECT_GE(mostInAFrame, 3u) << "several steps a frame";
        }
        if (what == "1/4x" || what == "paused and resumed")
        {
            EXPECT_GE(framesStill, 10u) << "frames without a step";
        }
        // The "restarted" case presses Backspace twice; no other case restarts.
        EXPECT_EQ(what == "restarted" ? 2u : 0u, restarts);
    }
}

TEST_F(FlightTapeTest, ThePadWatchesAReplayAsTheKeysDoAndItsWatchingButtonsAreNotRecorded)
{
    const PadLayout& layout = listener->pad.layout;
    // The recording starts here; pause, restart, camera and climb buttons are then pressed during
    // it, and the six frames that follow are recorded.
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.02f));
    for (int button : {layout.pauseButton, layout.restartButton, layout.cameraButton, layout.climbButton})
        pad.press(button), pad.release(button);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(frame(0.02f));
    keyboard.press(OIS::KC_R);
    EXPECT_TRUE(frame(0.02f));
    const FlightRecording flight = FlightFile::read("flight_1.flight");
    std::vector<int> buttons;
    for (const FlightRecording::Event& event : flight.events)
        if (event.kind == FlightRecording::Event::PAD_DOWN || event.kind == FlightRecording::Event::PAD_UP)
            buttons.push_back(event.code);
    // Of the four buttons, only the climb button's press and release were recorded.
    EXPECT_EQ((std::vector<int>{layout.climbButton, layout.climbButton}), buttons) << "only the shoulder flies";
    // The camera button, pressed while flying, moved to the cockpit view as the C key would.
    EXPECT_EQ(CameraViews::View::COCKPIT, listener->views.current()) << "X is C";

    // Button | what the replay does then.
    listener->tape.replay(flight);
    EXPECT_TRUE(frame(0.02f));
    // The first replay frame flies one step.
    EXPECT_EQ(1u, listener->tape.framesFlown());
    const auto push = [&](int button) {
        pad.press(button);
        pad.release(button);
        EXPECT_TRUE(frame(0.02f));
    };
    push(layout.pauseButton);
    // The pause takes effect in the frame it is pressed, so no step is flown then.
    EXPECT_TRUE(listener->tape.isPaused());
    EXPECT_EQ(1u, listener->tape.framesFlown());
    push(layout.pauseButton);
    EXPECT_FALSE(listener->tape.isPaused());
    // Resuming flies the next step in that same frame.
    EXPECT_EQ(2u, listener->tape.framesFlown());
    push(layout.restartButton);
    // Restart goes back to the start and flies the first step again in that frame.
    EXPECT_EQ(1u, listener->tape.framesFlown()) << "from the start again";
    push(layout.climbButton);
    // During a replay the climb button halves the pace from 1x to 0.5x, as [ does.
    EXPECT_EQ(0.5f, listener->tape.speed());
    push(layout.sinkButton);
    push(layout.sinkButton);
    // Two presses of the sink button double the pace twice: 0.5x, then 1x, then 2x.
    EXPECT_EQ(2.0f, listener->tape.speed());
    EXPECT_FALSE(listener->pad.climbing) << "the shoulders watch; the file flies";
    push(layout.cameraButton);
    // The camera button moves on from the cockpit view, reached while recording, to the fly-by
    // view.
    EXPECT_EQ(CameraViews::View::FLY_BY, listener->views.current());
    EXPECT_EQ("Camera: fly-by", listener->cockpit.hud.note());
}
