#ifndef MEDIAGEN_SHIP_LAYOUT_H
#define MEDIAGEN_SHIP_LAYOUT_H

// Names and measures of the ship that its mesh and its hull texture share:
// the texture paints markings where the mesh's texture coordinates put them.
// The ship faces +Z, +Y is up and +X is its left; units are world units.
namespace mediagen
{
namespace ship
{
    constexpr const char* meshName       = "VLN-002.mesh";
    constexpr const char* hullMaterial   = "Vorlan/Hull";
    constexpr const char* canopyMaterial = "Vorlan/Canopy";
    constexpr const char* nozzleMaterial = "Vorlan/Nozzle";
    constexpr const char* glowMaterial   = "Vorlan/EngineGlow";

    constexpr float noseZ        =  15.0f;  // tip of the nose
    constexpr float tailZ        =  -8.5f;  // back plate of the fuselage
    constexpr float nozzleExitZ  = -10.0f;  // rims of the two engine nozzles, where the jet starts
    constexpr float nozzleX      =   1.15f; // nozzle axes either side of the centre line
    constexpr float nozzleY      =  -0.05f;

    constexpr float wingRootX    =   1.7f;  // wing roots, inside the fuselage
    constexpr float wingSpan     =   8.8f;  // from root to tip along X

    // Texture layout: the fuselage is unrolled onto the left half, the wings
    // seen from above onto the top right quarter, the fins onto the bottom
    // right quarter, with a strip of plain metal along the bottom edge.
    constexpr float hullTextureLength  = 25.0f; // fuselage length mapped onto the full texture height
    constexpr float wingTextureInnerX  = 1.5f;  // wing |x| at the quarter's left edge
    constexpr float wingTextureWidth   = 9.5f;  // wing |x| range across the quarter
    constexpr float wingTextureFrontZ  = 3.0f;  // wing z at the quarter's top edge
    constexpr float wingTextureDepth   = 12.0f; // wing z range down the quarter
}
}

#endif
