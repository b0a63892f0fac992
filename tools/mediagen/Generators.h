#ifndef MEDIAGEN_GENERATORS_H
#define MEDIAGEN_GENERATORS_H

#include <string>
#include <vector>

// The writers of the demo's generated media. Each writes its files into
// the folder given, with fixed seeds, so every run writes the same bytes.
// The engine must be up (a root, a hardware buffer manager and an image
// codec for PNG) before any of them runs; DDS files are written without one.
namespace mediagen
{
    void writeShipMesh(const std::string& folder);      // VLN-002.mesh
    void writeShipTextures(const std::string& folder);  // vorlan_hull.dds, vorlan_canopy.dds
    void writeJetTextures(const std::string& folder);   // jet_flame.dds
    void writeJetSound(const std::string& folder);      // jet.wav, a one-second loop
    void writePlainTexture(const std::string& folder);  // white.png
    void writeSkyBox(const std::string& folder, const std::string& baseName, int size); // one cube map, BASENAME.dds
    const int DEMO_TERRAIN_PAGE = 513;                  // the demo's terrain: vertices along a side
    void writeTerrain(const std::string& folder, int pageSize); // terrain.cfg, heightmap, world and detail
                                                                // textures, prepared data
    // The Terrain component's prepared data for a terrain description and
    // the files it names, beside its heightmap: what the terrain plug-in
    // would otherwise derive at every start.
    void writePreparedTerrain(const std::string& description);
    void writeShipIcons(const std::string& folder, const std::vector<int>& sizes); // vorlan-demo-SIZE.png
}

#endif
