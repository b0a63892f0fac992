/*
 * Tests JetSound in two ways. One test feeds parseWave WAVE bytes built in memory by wave() and
 * checks the formats it accepts and the wording of each refusal. The other loads a JetSound from a
 * file through an Ogre resource group and checks how its level, pitch and gain follow time and
 * whether the sound is driven, and how muting works. The helper refusal turns a parse failure into
 * its message text.
 */
#include "FlightEngine.h"
#include "JetSound.h"

#include <Ogre.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    // A RIFF WAVE file of the given format with `frames` frames of silence;
    // the format chunk may come after the data or be left out.
    enum class Layout { Plain, DataFirst, NoFormat, NoData };
    // Writes every field little-endian; for example 22050 Hz mono 16-bit gives a byte rate of
    // 44100 and a block align of 2.
    std::vector<std::uint8_t> wave(int tag, int channels, std::uint32_t rate, int bits, std::uint32_t frames,
                                   Layout layout = Layout::Plain)
    {
        std::vector<std::uint8_t> bytes;
        // Writes the low `size` bytes of value, least significant first.
        auto put = [&](std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(std::uint8_t(value >> (8 * i)));
        };
        auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
        auto format = [&] {
            text("fmt ");
            put(16, 4);
            put(tag, 2);
            put(channels, 2);
            put(rate, 4);
            put(rate * channels * bits / 8, 4);
            put(channels * bits / 8, 2);
            put(bits, 2);
        };
        auto data = [&] {
            // For example 100 frames of mono 16-bit audio give a 200-byte data chunk.
            const std::uint32_t size = frames * channels * bits / 8;
            text("data");
            put(size, 4);
            // Silence is the midpoint, 128, for unsigned 8-bit samples and 0 for the signed wider
            // ones.
            bytes.insert(bytes.end(), size, bits == 8 ? 128 : 0);
        };
        text("RIFF");
        put(0, 4);   // readers go by the chunks
        text("WAVE");
        // DataFirst puts the samples ahead of the format, NoFormat omits the format chunk, and
        // NoData writes only the format chunk because neither data() call runs.
        if (layout == Layout::DataFirst)
            data();
        if (layout != Layout::NoFormat)
            format();
        if (layout == Layout::Plain || layout == Layout::NoFormat)
            data();
        return bytes;
    }

    // Returns an empty string when parsing succeeds, so the checks that the message names the file
    // and the reason both fail for a file that should have been refused.
    std::string refusal(const std::vector<std::uint8_t>& bytes)
    {
        try
        {
            JetSound::parseWave(bytes, "jet.wav");
        }
        catch (const Ogre::Exception& e)
        {
            return e.getDescription();
        }
        return "";
    }
}

TEST(JetSound, takesPlainPcmWavesAndRefusesOthersByName)
{
    const sound::Recording mono = JetSound::parseWave(wave(1, 1, 22050, 16, 100), "jet.wav");
    EXPECT_EQ(1, mono.channels);
    EXPECT_EQ(16, mono.bitsPerSample);
    EXPECT_EQ(22050, mono.sampleRate);
    // Sizes count bytes: 100 frames × 1 channel × 2 bytes gives 200, and below 200 frames × 2
    // channels × 1 byte gives 400.
    EXPECT_EQ(200u, mono.samples.size());
    EXPECT_EQ(400u, JetSound::parseWave(wave(1, 2, 8000, 8, 200), "jet.wav").samples.size());

    // Dropping 10 bytes leaves the data chunk shorter than the 200 bytes its header declares.
    std::vector<std::uint8_t> cut = wave(1, 1, 22050, 16, 100);
    cut.resize(cut.size() - 10);
    std::vector<std::uint8_t> notRiff = wave(1, 1, 22050, 16, 100);
    notRiff[0] = 'X';
    struct Case
    {
        const char*                what;
        std::vector<std::uint8_t>  bytes;
        const char*                says;
    };
    // Each refusal must name the file and give its reason; a missing data chunk is reported the
    // same way as zero frames.
    const Case cases[] = {
        {"empty",                 {},                                         "no RIFF WAVE file"},
        {"not RIFF",              notRiff,                                    "no RIFF WAVE file"},
        {"cut short",             cut,                                        "cut short"},
        {"compressed",            wave(2, 1, 22050, 16, 100),                 "not PCM"},
        {"three channels",        wave(1, 3, 22050, 16, 100),                 "3 channels"},
        {"24 bits",               wave(1, 1, 22050, 24, 100),                 "24 bits"},
        {"a rate of 0",           wave(1, 1, 0, 16, 100),                     "a rate of 0"},
        {"a rate of 4 billion",   wave(1, 1, 4000000000u, 16, 100),           "a rate of 4000000000"},
        {"no samples",            wave(1, 1, 22050, 16, 0),                   "no samples"},
        {"samples before format", wave(1, 1, 22050, 16, 100, Layout::DataFirst), "before their format"},
        {"no format",             wave(1, 1, 22050, 16, 100, Layout::NoFormat),  "before their format"},
        {"no data",               wave(1, 1, 22050, 16, 100, Layout::NoData),    "no samples"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string said = refusal(c.bytes);
        EXPECT_NE(std::string::npos, said.find("jet.wav")) << said;
        EXPECT_NE(std::string::npos, said.find(c.says)) << said;
    }
}

TEST(JetSound, risesOverHalfASecondWhileDrivenFallsBackAndMutes)
{
    namespace fs = std::filesystem;
    // Writes 2205 frames at 22050 Hz, a tenth of a second of silence, into a folder under the
    // working directory.
    const fs::path folder = fs::absolute("jet-sound");
    fs::create_directories(folder);
    const std::vector<std::uint8_t> bytes = wave(1, 1, 22050, 16, 2205);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the folder is registered.
    std::ofstream(folder / "jet.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.string(), "FileSystem", "JetSoundTest");

    {
        // Kept in an inner scope so the sound is destroyed before its resource group is destroyed
        // below.
        JetSound jet("jet.wav", "JetSoundTest");
        const Ogre::Real restPitch = jet.pitch(), restGain = jet.gain();
        EXPECT_EQ(0, jet.level());
        struct Step
        {
            Ogre::Real  seconds;
            bool        driven;
            Ogre::Real  level;
        };
        // Traced: driven, the level climbs 2 per second (0.25 s gives 0.5) and stays capped at 1;
        // released, it falls at the same rate (1 − 0.25 = 0.75) and then stays clamped at 0.
        const Step steps[] = {{0.25f, true, 0.5f}, {0.25f, true, 1}, {0.5f, true, 1},
                              {0.125f, false, 0.75f}, {0.5f, false, 0}, {0.1f, false, 0}};
        Ogre::Real previousPitch = restPitch;
        for (const Step& step : steps)
        {
            // The position and orientation arguments never change, so only elapsed time and the
            // driven flag vary between steps.
            jet.update(step.seconds, step.driven, Ogre::Vector3::ZERO, Ogre::Vector3(0, 10, -75), Ogre::Quaternion::IDENTITY);
            EXPECT_NEAR(step.level, jet.level(), 1e-5f);
            // Pitch and gain are checked only while driven with some level; pitch must not drop
            // while the sound rises or holds at full.
            if (step.level > 0 && step.driven)
            {
                EXPECT_GE(jet.pitch(), previousPitch);
                EXPECT_GT(jet.pitch(), restPitch);
                EXPECT_GT(jet.gain(), restGain);
            }
            previousPitch = jet.pitch();
        }
        // Once the level is back to 0, pitch returns to its rest value, while the rest gain stays
        // above zero.
        EXPECT_NEAR(restPitch, jet.pitch(), 1e-5f);
        EXPECT_GT(restGain, 0) << "an idle hum";

        // Muting zeroes the gain but leaves the pitch alone; toggling again restores the rest
        // gain.
        jet.toggleMute();
        EXPECT_TRUE(jet.isMuted());
        EXPECT_EQ(0, jet.gain());
        EXPECT_NEAR(restPitch, jet.pitch(), 1e-5f);
        jet.toggleMute();
        EXPECT_NEAR(restGain, jet.gain(), 1e-5f);
    }
    // Removes the group registered above, together with its folder location.
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup("JetSoundTest");
}
