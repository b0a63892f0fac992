/*
 * Builds the terrain's material for the Terrain component: a material generator with a single
 * profile, whose one pass is compiled from the GLSL sources below with the light count and the lit
 * flag defined in front of them. The owning scene manager makes the programs with
 * createVertexProgram and createFragmentProgram and binds a surface to each terrain. When the
 * component later calls generate, the profile looks that surface up by the terrain's pointer. A
 * terrain that is not bound, or whose material fails, gets the default material. Materials are
 * kept by their group's name, so a second request for the same group returns the first material.
 */
#include "TerrainShading.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Terrain/OgreTerrain.h>

namespace
{
// Texture units of the pass, in the order the pass creates them.
enum TextureUnit { COLOUR_UNIT = 0, DETAIL_UNIT = 1, NORMAL_UNIT = 2 };

// The Terrain component's vertices: object-space position, the terrain's
// 0..1 texture coordinate, and per vertex the height change and the level
// of detail at which the vertex goes, for morphing between levels.
const char* const VERTEX_SOURCE = R"(
attribute vec4 vertex;
attribute vec2 uv0;
attribute vec2 uv1;

uniform mat4  worldViewProj;
uniform vec2  lodMorph;                 // x: how far morphed, y: the level morphed to
uniform float detailRepeats;

varying vec2 colourUV;
varying vec2 detailUV;

#if LIT
uniform vec4  lightPosition[MAX_LIGHTS];    // object space; w is 0 for a directional light
uniform vec4  lightDiffuse[MAX_LIGHTS];
uniform vec4  lightAttenuation[MAX_LIGHTS]; // range, constant, linear, quadratic
uniform float lightCount;                   // lights that reach this tile, up to MAX_LIGHTS
uniform vec4  ambient;
uniform float detailGain;
uniform sampler2D normalMap;

varying vec3 lighting;
#endif

void main()
{
    vec4 position = vertex;
    float morphs = -min(0.0, sign(uv1.y - lodMorph.y));
    position.y += uv1.x * morphs * lodMorph.x;
    gl_Position = worldViewProj * position;
    colourUV = uv0;
    detailUV = uv0 * detailRepeats;

#if LIT
    vec3 normal = texture2DLod(normalMap, uv0, 0.0).xyz * 2.0 - 1.0;
    vec3 light = ambient.rgb;
    // Vertices are shaded on one processor thread in a software renderer:
    // lights that are not there cost nothing.
    for (int i = 0; i < MAX_LIGHTS; ++i)
    {
        if (float(i) >= lightCount)
            break;
        vec3 toLight = lightPosition[i].xyz - position.xyz * lightPosition[i].w;
        float distance = max(length(toLight), 0.0001);
        vec4 a = lightAttenuation[i];
        float attenuation = 1.0 / max(a.y + a.z * distance + a.w * distance * distance, 0.0001);
        attenuation = mix(1.0, attenuation * step(distance, a.x), lightPosition[i].w);
        light += lightDiffuse[i].rgb * max(dot(normal, toLight / distance), 0.0) * attenuation;
    }
    lighting = light * detailGain;
#endif
}
)";

// Per pixel only two texture reads and a multiply; the unlit path scales by gain, while the lit
// path's interpolated lighting already carries the same product of detail gain and colour scale.
const char* const FRAGMENT_SOURCE = R"(
uniform sampler2D colourMap;
uniform sampler2D detailMap;

varying vec2 colourUV;
varying vec2 detailUV;
#if LIT
varying vec3 lighting;
#else
uniform float gain;                     // the colour map's scale over the detail map's mean
#endif

void main()
{
    vec3 colour = texture2D(colourMap, colourUV).rgb * texture2D(detailMap, detailUV).rgb;
#if LIT
    gl_FragColor = vec4(colour * lighting, 1.0);
#else
    gl_FragColor = vec4(colour * gain, 1.0);
#endif
}
)";

// The prefix puts the version directive first, as GLSL requires, then the two defines; each source
// begins with a newline, which ends the LIT line. A lit desktop program starts "#version 120",
// "#define MAX_LIGHTS 4", "#define LIT 1".
Ogre::GpuProgramPtr createProgram(const Ogre::String& name, const Ogre::String& group,
                                  Ogre::GpuProgramType type, const char* source, bool lit)
{
    // Desktop OpenGL's GLSL, or on OpenGL ES (a browser's WebGL) the same
    // source as GLSL ES.
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    // Decided by which language the program manager supports, so the same sources serve both
    // render systems.
    const bool desktop = programs.isLanguageSupported("glsl");
    Ogre::HighLevelGpuProgramPtr program =
        programs.createProgram(name, group, desktop ? "glsl" : "glsles", type);
    // GLSL ES fragment shaders have no default float precision, hence the precision line on that
    // path only.
    program->setSource(Ogre::String(desktop ? "#version 120\n" : "#version 100\nprecision highp float;\n") +
                       "#define MAX_LIGHTS " + std::to_string(TerrainShading::MAX_LIGHTS) +
                       "\n#define LIT " + (lit ? "1" : "0") + source);
    return program;
}
}

// The one way this shading draws a terrain.
class TerrainShading::Profile : public Ogre::TerrainMaterialGenerator::Profile
{
public:
    explicit Profile(TerrainShading* parent)
        : Ogre::TerrainMaterialGenerator::Profile(parent, "VertexLit", "vertex-lit colour and detail map"),
          shading(parent) {}

    // The component is told to keep full vertices, and that no layers are blended; a lightmap
    // request is ignored.
    bool isVertexCompressionSupported() const override { return false; }
    void setLightmapEnabled(bool) override {}
    Ogre::uint8 getMaxLayers(const Ogre::Terrain*) const override { return 0; }

    // No lightmap (seconds to build), no composite map (far tiles cost no
    // more per pixel than near ones), and the surface brings its normal map.
    void requestOptions(Ogre::Terrain* terrain) override
    {
        // Morphing makes the component supply each vertex's height delta and level in uv1 and the
        // morph parameter; its own normal, light and composite maps are all turned off.
        terrain->_setMorphRequired(true);
        terrain->_setNormalMapRequired(false);
        terrain->_setLightMapRequired(false);
        terrain->_setCompositeMapRequired(false);
    }

    // The Terrain component asks for its material inside a work-queue
    // response and can no longer be destroyed after a failure there (it
    // waits for ever for the work that failed). So a terrain without a
    // surface, or whose material cannot be made, is drawn plain instead.
    Ogre::MaterialPtr generate(const Ogre::Terrain* terrain) override
    {
        const TerrainSurface* surface = shading->surfaceOf(terrain);
        if (!surface)
            return Ogre::MaterialManager::getSingleton().getDefaultMaterial(true);
        // A failure here must not escape generate, since the component cannot recover from it (see
        // above).
        try
        {
            return makeMaterial(*surface);
        }
        catch (const Ogre::Exception& e)
        {
            Ogre::LogManager::getSingleton().logError("terrain drawn plain: " + e.getDescription());
            // The half-built material is removed, otherwise the next generate would find it by
            // name and return it as finished.
            Ogre::MaterialManager::getSingleton().remove(materialName(*surface), surface->group);
            return Ogre::MaterialManager::getSingleton().getDefaultMaterial(true);
        }
    }

    Ogre::MaterialPtr generateForCompositeMap(const Ogre::Terrain*) override { return Ogre::MaterialPtr(); }
    void updateParams(const Ogre::MaterialPtr&, const Ogre::Terrain*) override {}
    void updateParamsForCompositeMap(const Ogre::MaterialPtr&, const Ogre::Terrain*) override {}

private:
    // One name per group: two terrains whose surfaces share a group get the material built for
    // whichever was generated first.
    static Ogre::String materialName(const TerrainSurface& surface) { return surface.group + "/Material"; }

    static Ogre::MaterialPtr makeMaterial(const TerrainSurface& surface)
    {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::MaterialPtr material = materials.getByName(materialName(surface), surface.group);
        if (material)
            return material;

        material = materials.create(materialName(surface), surface.group);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        // Lighting on lets the engine fill the light auto-constants; the cap matches the uniform
        // arrays' size.
        pass->setLightingEnabled(surface.lit);
        if (surface.lit)
            pass->setMaxSimultaneousLights(MAX_LIGHTS);
        pass->setGpuProgram(Ogre::GPT_VERTEX_PROGRAM, surface.vertexProgram);
        pass->setGpuProgram(Ogre::GPT_FRAGMENT_PROGRAM, surface.fragmentProgram);

        // Units are created in the order of TextureUnit (colour 0, detail 1, normal 2), which the
        // sampler constants set below rely on; the normal unit exists only when lit.
        Ogre::TextureUnitState* colour = pass->createTextureUnitState();
        colour->setTexture(surface.colourMap);
        // Clamped because the colour map is stretched once over the terrain, and it is sampled
        // with no mip filtering.
        colour->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        colour->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
        Ogre::TextureUnitState* detail = pass->createTextureUnitState();
        detail->setTexture(surface.detailMap);
        // Wrapped so the detail coordinate, uv0 times detailRepeats, tiles the map.
        detail->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
        if (surface.lit)
        {
            Ogre::TextureUnitState* normals = pass->createTextureUnitState();
            normals->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
            normals->setTextureFiltering(Ogre::TFO_BILINEAR);
            // Bound for vertex texture fetch: the vertex program reads it with texture2DLod at
            // level 0.
            normals->setBindingType(Ogre::TextureUnitState::BT_VERTEX);
            normals->setTexture(surface.normalMap);
        }

        // A compiler may drop a uniform it finds unused; that is no error.
        Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
        // Unlit programs also lack every uniform inside the LIT block, so these settings would
        // otherwise raise errors there.
        vp->setIgnoreMissingParams(true);
        vp->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
        // The shader raises a vertex by uv1.x times lodMorph.x only while uv1.y is below
        // lodMorph.y: with lodMorph.y 3, a vertex whose uv1.y is 2 morphs and one at 3 stays.
        vp->setNamedAutoConstant("lodMorph", Ogre::GpuProgramParameters::ACT_CUSTOM,
                                 Ogre::Terrain::LOD_MORPH_CUSTOM_PARAM);
        vp->setNamedAutoConstant("lightPosition",
                                 Ogre::GpuProgramParameters::ACT_LIGHT_POSITION_OBJECT_SPACE_ARRAY, MAX_LIGHTS);
        vp->setNamedAutoConstant("lightDiffuse",
                                 Ogre::GpuProgramParameters::ACT_LIGHT_DIFFUSE_COLOUR_ARRAY, MAX_LIGHTS);
        vp->setNamedAutoConstant("lightAttenuation",
                                 Ogre::GpuProgramParameters::ACT_LIGHT_ATTENUATION_ARRAY, MAX_LIGHTS);
        // Lets the vertex loop stop after the lights that reach the tile instead of running all
        // MAX_LIGHTS.
        vp->setNamedAutoConstant("lightCount", Ogre::GpuProgramParameters::ACT_LIGHT_COUNT);
        vp->setNamedAutoConstant("ambient", Ogre::GpuProgramParameters::ACT_DERIVED_AMBIENT_LIGHT_COLOUR);
        vp->setNamedConstant("detailRepeats", surface.detailRepeats);
        // With a detail map of mean brightness 0.5, detailGain is 2; with colourScale 1 the
        // product 2 brings the colour map times detail back to the colour map's own mean.
        vp->setNamedConstant("detailGain", surface.detailGain * surface.colourScale);
        vp->setNamedConstant("normalMap", static_cast<int>(NORMAL_UNIT));

        Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
        fp->setIgnoreMissingParams(true);
        fp->setNamedConstant("gain", surface.detailGain * surface.colourScale);
        fp->setNamedConstant("colourMap", static_cast<int>(COLOUR_UNIT));
        fp->setNamedConstant("detailMap", static_cast<int>(DETAIL_UNIT));
        return material;
    }

    TerrainShading* shading;   // owns this profile and the surfaces
};

// The generator's only profile, made active at once so generate calls reach it.
TerrainShading::TerrainShading()
{
    mProfiles.push_back(OGRE_NEW Profile(this));
    setActiveProfile(mProfiles.back());
}

Ogre::GpuProgramPtr TerrainShading::createVertexProgram(const Ogre::String& name, const Ogre::String& group, bool lit)
{
    return createProgram(name, group, Ogre::GPT_VERTEX_PROGRAM, VERTEX_SOURCE, lit);
}

Ogre::GpuProgramPtr TerrainShading::createFragmentProgram(const Ogre::String& name, const Ogre::String& group,
                                                          bool lit)
{
    return createProgram(name, group, Ogre::GPT_FRAGMENT_PROGRAM, FRAGMENT_SOURCE, lit);
}

void TerrainShading::bind(const Ogre::Terrain* terrain, const TerrainSurface& surface)
{
    // Binding a terrain again replaces its surface; its existing material is kept until removed.
    surfaces[terrain] = surface;
}

void TerrainShading::unbind(const Ogre::Terrain* terrain)
{
    // Unbinding a terrain that was never bound changes nothing.
    surfaces.erase(terrain);
}

const TerrainSurface* TerrainShading::surfaceOf(const Ogre::Terrain* terrain) const
{
    auto found = surfaces.find(terrain);
    // The pointer is into the map and stays valid until this terrain is unbound.
    return found == surfaces.end() ? nullptr : &found->second;
}
