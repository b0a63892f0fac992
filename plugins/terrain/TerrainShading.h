#ifndef TERRAIN_SHADING_H
#define TERRAIN_SHADING_H

#include <OgreGpuProgram.h>
#include <OgreTexture.h>
#include <Terrain/OgreTerrainMaterialGenerator.h>

#include <map>

// What one terrain is drawn with. The scene manager that owns the terrain
// makes these resources in its own groups and hands them over before the
// terrain asks for its material.
struct TerrainSurface
{
    Ogre::String        group;           // resource group of the terrain's material
    bool                lit;             // by the scene's lights; else the colour map holds the light
    Ogre::GpuProgramPtr vertexProgram;   // from TerrainShading::createVertexProgram
    Ogre::GpuProgramPtr fragmentProgram; // from TerrainShading::createFragmentProgram
    Ogre::TexturePtr    colourMap;       // stretched once over the terrain
    Ogre::TexturePtr    detailMap;       // tiled over the colour map
    Ogre::TexturePtr    normalMap;       // object-space normals, laid out like the colour map; lit only
    Ogre::Real          colourScale;     // the colour map's colours over its texels
    Ogre::Real          detailRepeats;   // repeats of the detail map across the terrain
    Ogre::Real          detailGain;      // 1 / mean brightness of the detail map
};

// The terrain's material: one pass that lights the terrain per vertex from
// its normal map with up to MAX_LIGHTS of the scene's lights and the
// ambient light, and per pixel only multiplies the colour map by the detail
// map. On a software renderer the pixels are what cost, so they do as
// little as looks right; the Terrain component's own material generator
// lights per pixel and blends layers there. The Terrain component derives
// nothing for it but its level-of-detail morphing: the normal map comes
// with the surface, made much faster than the component makes its own.
// A terrain whose colour map already holds the light (an unlit surface) is
// drawn without any of the lighting: its shading is the colour map's, the
// same at every level of detail.
class TerrainShading : public Ogre::TerrainMaterialGenerator
{
public:
    static const int          MAX_LIGHTS = 4;        // lights that shade the terrain at once
    // The shading blends no layers, yet the Terrain component keeps a blend
    // map for its one layer all the same: the smallest edge wastes least.
    static const Ogre::uint16 BLEND_MAP_SIZE = 16;

    TerrainShading();

    // The programs are resources like any other: made here, compiled when loaded.
    static Ogre::GpuProgramPtr createVertexProgram(const Ogre::String& name, const Ogre::String& group, bool lit);
    static Ogre::GpuProgramPtr createFragmentProgram(const Ogre::String& name, const Ogre::String& group, bool lit);

    void bind(const Ogre::Terrain* terrain, const TerrainSurface& surface);  // before its material is asked for
    void unbind(const Ogre::Terrain* terrain);                             // when it goes

    const TerrainSurface* surfaceOf(const Ogre::Terrain* terrain) const;    // null when not bound

private:
    class Profile;

    std::map<const Ogre::Terrain*, TerrainSurface> surfaces;               // the terrains being drawn
};

#endif
