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
// Usage: mediagen --terrain FOLDER VERTICES
// Writes the terrain alone into FOLDER, the same shape with VERTICES a side
// (2^n+1) instead of the demo's 513: bigger worlds for the benchmark.

#include "Generators.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <filesystem>
#include <iostream>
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
}

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    const bool icons = argc >= 3 && mode == "--icons";
    const bool terrain = argc == 4 && mode == "--terrain";
    if (argc != 2 && !icons && !terrain)
    {
        std::cerr << "usage: mediagen MEDIA_FOLDER\n       mediagen --icons FOLDER SIZE...\n"
                     "       mediagen --terrain FOLDER VERTICES\n";
        return 2;
    }
    try
    {
        HeadlessEngine engine;
        if (icons || terrain)
            std::filesystem::create_directories(argv[2]);
        if (icons)
        {
            std::vector<int> sizes;
            for (int i = 3; i < argc; ++i)
                sizes.push_back(std::stoi(argv[i]));
            mediagen::writeShipIcons(argv[2], sizes);
        }
        else if (terrain)
            mediagen::writeTerrain(argv[2], std::stoi(argv[3]));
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
