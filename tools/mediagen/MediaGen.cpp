// mediagen: writes the flight demo's generated media (ship mesh and its
// textures, jet texture, sky box faces, terrain) with the project's own
// seeded code, so every build writes the same bytes.
//
// Usage: mediagen MEDIA_FOLDER
// Writes MEDIA_FOLDER/bootstrap, MEDIA_FOLDER/ship, MEDIA_FOLDER/sky and
// MEDIA_FOLDER/terrain.
// Usage: mediagen --icons FOLDER SIZE...
// Writes the application icon, the ship, SIZE pixels square for each size,
// into FOLDER as vorlan-demo-SIZE.png.
// Usage: mediagen --windows-icon FILE SIZE...
// Writes the same icon as a Windows icon file holding each size (as PNG
// images, which Windows reads from Vista on), for the program's resources.
// Usage: mediagen --terrain FOLDER VERTICES
// Writes the terrain alone into FOLDER, the same shape with VERTICES a side
// (2^n+1) instead of the demo's 513: bigger worlds for the benchmark.
// Usage: mediagen --prepare DESCRIPTION
// Writes the prepared data of the terrain that DESCRIPTION (a terrain.cfg)
// describes beside its heightmap, for a terrain made by other means.

#include "Generators.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // The engine without a render system or a window: enough for meshes
    // in system memory and for the image codecs, and needs no display.
    class HeadlessEngine
    {
    public:
        HeadlessEngine()
        {
            logs.reset(new Ogre::LogManager());
            logs->createLog("mediagen.log", true, false, true);
            root.reset(new Ogre::Root("", "", ""));
            root->loadPlugin(std::string(VORLAN_OGRE_PLUGIN_DIR) + "/Codec_STBI");
            buffers.reset(new Ogre::DefaultHardwareBufferManager());
        }

        ~HeadlessEngine()
        {
            buffers.reset();
            root.reset();
            logs.reset();
        }

    private:
        std::unique_ptr<Ogre::LogManager>                   logs;    // quiet: no log file
        std::unique_ptr<Ogre::Root>                         root;
        std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers; // vertex and index buffers in memory
    };

    // The demo's media, all of them, into their folders under MEDIA.
    void writeAll(const std::filesystem::path& media)
    {
        for (const char* folder : {"bootstrap", "ship", "sky", "terrain"})
            std::filesystem::create_directories(media / folder);

        mediagen::writePlainTexture((media / "bootstrap").string());
        mediagen::writeShipMesh((media / "ship").string());
        mediagen::writeShipTextures((media / "ship").string());
        mediagen::writeJetTextures((media / "ship").string());
        mediagen::writeJetSound((media / "ship").string());
        mediagen::writeSkyBox((media / "sky").string(), "morning_sky", 512);
        mediagen::writeTerrain((media / "terrain").string(), mediagen::DEMO_TERRAIN_PAGE);
    }

    // An icon file of the icons drawn at each size (256 at most): a header,
    // a directory entry per image, then the images as PNG files.
    void writeWindowsIcon(const std::filesystem::path& file, const std::vector<int>& sizes)
    {
        const std::filesystem::path drawn = file.string() + ".sizes";
        std::filesystem::create_directories(drawn);
        mediagen::writeShipIcons(drawn.string(), sizes);
        std::vector<std::vector<char>> images;
        for (int size : sizes)
        {
            std::ifstream png(drawn / ("vorlan-demo-" + std::to_string(size) + ".png"), std::ios::binary);
            images.emplace_back(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>());
        }
        std::ofstream out(file, std::ios::binary);
        auto put = [&out](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(char(value >> (8 * i)));
        };
        put(0, 2);                                // reserved
        put(1, 2);                                // an icon
        put(std::uint32_t(sizes.size()), 2);
        std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            put(std::uint32_t(sizes[i] % 256), 1);   // 0 stands for 256
            put(std::uint32_t(sizes[i] % 256), 1);
            put(0, 1);                            // no palette
            put(0, 1);
            put(1, 2);                            // colour planes
            put(32, 2);                           // bits a pixel
            put(std::uint32_t(images[i].size()), 4);
            put(offset, 4);
            offset += std::uint32_t(images[i].size());
        }
        for (const std::vector<char>& image : images)
            out.write(image.data(), std::streamsize(image.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        std::filesystem::remove_all(drawn);
    }
}

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    const bool icons = argc >= 3 && mode == "--icons";
    const bool windowsIcon = argc >= 3 && mode == "--windows-icon";
    const bool terrain = argc == 4 && mode == "--terrain";
    const bool prepare = argc == 3 && mode == "--prepare";
    if ((argc != 2 || mode.rfind("--", 0) == 0) && !icons && !windowsIcon && !terrain && !prepare)
    {
        std::cerr << "usage: mediagen MEDIA_FOLDER\n       mediagen --icons FOLDER SIZE...\n"
                     "       mediagen --windows-icon FILE SIZE...\n"
                     "       mediagen --terrain FOLDER VERTICES\n       mediagen --prepare DESCRIPTION\n";
        return 2;
    }
    try
    {
        HeadlessEngine engine;
        if (icons || terrain)
            std::filesystem::create_directories(argv[2]);
        std::vector<int> sizes;   // of the icons
        for (int i = 3; i < argc && (icons || windowsIcon); ++i)
            sizes.push_back(std::stoi(argv[i]));
        if (icons)
            mediagen::writeShipIcons(argv[2], sizes);
        else if (windowsIcon)
            writeWindowsIcon(argv[2], sizes);
        else if (terrain)
            mediagen::writeTerrain(argv[2], std::stoi(argv[3]));
        else if (prepare)
            mediagen::writePreparedTerrain(std::filesystem::absolute(argv[2]).string());
        else
            writeAll(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::cerr << "mediagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
