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
}

int main(int argc, char** argv)
{
    const bool icons = argc >= 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons)
    {
        std::cerr << "usage: mediagen MEDIA_FOLDER\n       mediagen --icons FOLDER SIZE...\n";
        return 2;
    }
    if (icons)
    {
        try
        {
            std::vector<int> sizes;
            for (int i = 3; i < argc; ++i)
                sizes.push_back(std::stoi(argv[i]));
            HeadlessEngine engine;
            std::filesystem::create_directories(argv[2]);
            mediagen::writeShipIcons(argv[2], sizes);
        }
        catch (const std::exception& e)
        {
            std::cerr << "mediagen: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    const std::filesystem::path media = argv[1];
    try
    {
        HeadlessEngine engine;
        for (const char* folder : {"bootstrap", "ship", "sky", "terrain"})
            std::filesystem::create_directories(media / folder);

        mediagen::writePlainTexture((media / "bootstrap").string());
        mediagen::writeShipMesh((media / "ship").string());
        mediagen::writeShipTextures((media / "ship").string());
        mediagen::writeJetTextures((media / "ship").string());
        mediagen::writeSkyBox((media / "sky").string(), "morning_sky", 512);
        mediagen::writeTerrain((media / "terrain").string());
    }
    catch (const std::exception& e)
    {
        std::cerr << "mediagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
