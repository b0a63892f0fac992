#ifndef TERRAIN_FIXTURES_H
#define TERRAIN_FIXTURES_H

#include <OgrePrerequisites.h>

#include <functional>
#include <map>
#include <string>

// Terrain files made by the tests: heightmaps from a height function over
// the image (u right, v down, both 0..1, heights 0..1), small textures and
// terrain.cfg descriptions built from a table of keys.
namespace fixtures
{
using HeightFunction = std::function<double(double u, double v)>;
using Keys = std::map<std::string, std::string>;

// One round hill whose top is in the image's upper-left quarter, on a
// gently sloping plain: the orientation of the terrain shows in it.
double hill(double u, double v);

void writeRawHeightmap(const std::string& path, int size, int bytesPerSample, const HeightFunction& height);
void writeImageHeightmap(const std::string& path, int size, const HeightFunction& height);  // 8-bit grey
void writeColourTexture(const std::string& path, int size);   // green to brown, a red mark at the top left
void writeDetailTexture(const std::string& path, int size);   // grey speckles
void writeText(const std::string& path, const std::string& text);

// A description of the keys, one "Key=Value" line each.
std::string describe(const Keys& keys);

// The keys of a good 129 x 129 terrain on a raw 16-bit heightmap made from hill().
Keys goodKeys();
}

#endif
