// The generated files themselves: the generator writes the same bytes
// every time, and the terrain leaves the ship room to fly at the start.

#include "FlightTuning.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Every file under `folder`, by its path relative to it.
    std::map<std::string, std::string> readTree(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
        return files;
    }

    fs::path generateInto(const std::string& name)
    {
        const fs::path folder = fs::path(VORLAN_TEST_WORK_DIR) / (name + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        const std::string command = std::string("\"") + MEDIAGEN_PATH + "\" \"" + folder.string() + "\"";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return folder;
    }

    // The classic "key=value" lines of terrain.cfg.
    std::map<std::string, std::string> readSettings(const fs::path& path)
    {
        std::map<std::string, std::string> settings;
        std::istringstream lines(readFile(path));
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t equals = line.find('=');
            if (line.empty() || line[0] == '#' || equals == std::string::npos)
                continue;
            settings[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return settings;
    }
}

TEST(MediaGenerator, writesTheSameBytesEveryTime)
{
    const fs::path first = generateInto("mediagen-first");
    const fs::path second = generateInto("mediagen-second");
    const auto a = readTree(first);
    const auto b = readTree(second);
    ASSERT_GE(a.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& file : a)
    {
        ASSERT_EQ(1u, b.count(file.first)) << file.first;
        EXPECT_FALSE(file.second.empty()) << file.first;
        EXPECT_TRUE(file.second == b.at(file.first)) << file.first << " differs between two runs";
    }
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(MediaGenerator, terrainIsLowAroundTheStartAndMountainousFurtherOut)
{
    const fs::path folder = fs::path(VORLAN_RUN_DIR) / "media" / "terrain";
    const auto settings = readSettings(folder / "terrain.cfg");
    ASSERT_EQ(1u, settings.count("MaxHeight"));
    ASSERT_EQ(1u, settings.count("PageWorldX"));
    ASSERT_EQ("2", settings.at("Heightmap.raw.bpp"));
    const int size = std::stoi(settings.at("Heightmap.raw.size"));
    const double maxHeight = std::stod(settings.at("MaxHeight"));
    const double spacing = std::stod(settings.at("PageWorldX")) / (size - 1);
    EXPECT_EQ(settings.at("PageWorldX"), settings.at("PageWorldZ"));
    EXPECT_EQ(std::to_string(size), settings.at("PageSize"));

    const std::string raw = readFile(folder / settings.at("Heightmap.image"));
    ASSERT_EQ(size_t(size) * size * 2, raw.size());
    auto heightAt = [&](int col, int row) {
        const size_t at = (size_t(row) * size + col) * 2;
        const unsigned value = std::uint8_t(raw[at]) | (unsigned(std::uint8_t(raw[at + 1])) << 8);
        return value / 65535.0 * maxHeight;
    };

    // The heightmap's middle sample sits under the world origin. Everything
    // within 200 units of it stays below the ship's start, less the ground
    // clearance, so the ship starts with air beneath it.
    const int centre = size / 2;
    const int reach = int(std::ceil(200.0 / spacing));
    double highestNearStart = 0;
    for (int row = centre - reach; row <= centre + reach; ++row)
        for (int col = centre - reach; col <= centre + reach; ++col)
            if (std::hypot(col - centre, row - centre) * spacing <= 200.0)
                highestNearStart = std::max(highestNearStart, heightAt(col, row));
    EXPECT_LT(highestNearStart, FlightTuning::shipStart.y - FlightTuning::groundClearance);

    double highest = 0;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
            highest = std::max(highest, heightAt(col, row));
    EXPECT_GT(highest, 0.6 * maxHeight) << "no mountains";
}

// The benchmark's bigger worlds: the demo's terrain made finer, the same
// shape, so that every sample of the demo's heightmap lies on the bigger
// one's; a size the terrain cannot have is refused.
TEST(MediaGenerator, biggerTerrainIsTheDemosMadeFiner)
{
    const fs::path demo = fs::path(VORLAN_RUN_DIR) / "media" / "terrain";
    const fs::path bigger = fs::path(VORLAN_TEST_WORK_DIR) / ("terrain-1025-" + std::to_string(getpid()));
    fs::remove_all(bigger);
    const std::string mediagen = std::string("\"") + MEDIAGEN_PATH + "\" --terrain \"" + bigger.string() + "\" ";
    ASSERT_EQ(0, std::system((mediagen + "1025").c_str()));

    const auto settings = readSettings(bigger / "terrain.cfg");
    EXPECT_EQ("1025", settings.at("PageSize"));
    EXPECT_EQ("1025", settings.at("Heightmap.raw.size"));
    EXPECT_EQ(readSettings(demo / "terrain.cfg").at("PageWorldX"), settings.at("PageWorldX"));
    const std::string small = readFile(demo / "terrain_height.raw");
    const std::string large = readFile(bigger / "terrain_height.raw");
    ASSERT_EQ(513u * 513 * 2, small.size());
    ASSERT_EQ(1025u * 1025 * 2, large.size());
    auto sample = [](const std::string& raw, int size, int col, int row) {
        const size_t at = (size_t(row) * size + col) * 2;
        return std::uint8_t(raw[at]) | (unsigned(std::uint8_t(raw[at + 1])) << 8);
    };
    for (int row = 0; row < 513; row += 37)
        for (int col = 0; col < 513; col += 41)
            EXPECT_EQ(sample(small, 513, col, row), sample(large, 1025, 2 * col, 2 * row)) << col << ", " << row;
    // The world texture holds the scene's light, worked out on each
    // heightmap's own vertices: the finer one shades the same ground a
    // little differently (2.3 levels of 255 on average at 1025).
    const std::string texture = readFile(demo / "terrain_texture.dds");
    const std::string finer = readFile(bigger / "terrain_texture.dds");
    ASSERT_EQ(texture.size(), finer.size());
    double difference = 0;
    for (size_t at = 0; at < texture.size(); ++at)
        difference += std::abs(int(std::uint8_t(texture[at])) - int(std::uint8_t(finer[at])));
    EXPECT_LT(difference / texture.size(), 4.0) << "mean difference of a byte, of 255";
    EXPECT_TRUE(fs::is_regular_file(bigger / "terrain_height.prepared"));
    EXPECT_FALSE(fs::exists(demo / "terrain_height.prepared")) << "the demo's page starts quicker from its heights";

    for (const char* size : {"1000", "33", "x"})
        EXPECT_NE(0, std::system((mediagen + size + " 2>/dev/null").c_str())) << size;
    fs::remove_all(bigger);
}

TEST(MediaGenerator, jetSoundLoopsWithoutAClick)
{
    const std::string wave = readFile(fs::path(VORLAN_RUN_DIR) / "media" / "ship" / "jet.wav");
    const size_t header = 44;   // RIFF, fmt and data headers of a plain PCM file
    ASSERT_GT(wave.size(), header);
    ASSERT_EQ("RIFF", wave.substr(0, 4));
    ASSERT_EQ("data", wave.substr(36, 4));
    std::vector<int> samples;
    for (size_t at = header; at + 1 < wave.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(wave[at]) |
                                                    static_cast<std::uint8_t>(wave[at + 1]) << 8));
    ASSERT_EQ(22050u, samples.size()) << "one second at 22050 Hz, mono";

    // Played in a loop, the step from the last sample back to the first is
    // one like any other: no larger than nine in ten of the steps inside.
    std::vector<int> steps;
    for (size_t i = 1; i < samples.size(); ++i)
        steps.push_back(std::abs(samples[i] - samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int loopStep = std::abs(samples.front() - samples.back());
    EXPECT_LE(loopStep, steps[steps.size() * 9 / 10]);
    const int loudest = *std::max_element(samples.begin(), samples.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(loudest), 16000) << "loud";
    EXPECT_LT(std::abs(loudest), 32767) << "not clipped";
}
