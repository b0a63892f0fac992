/*
 * Builds the ship from parametric surfaces and writes it both as an engine mesh and as icon
 * pictures. shipParts fills four Parts, one per material, through helpers that add grids, fan
 * caps, airfoils and lathes; each helper appends vertices and 16-bit indices to the end of a Part.
 * buildMesh then turns each Part into a sub-mesh with its own interleaved vertex buffer and index
 * buffer. drawIcon instead rasterises the same Parts in software, with a depth buffer and
 * supersampling. Shape and texture-layout constants come from the shared layout header, so the UVs
 * given here match where the hull texture paints.
 */
#include "Generators.h"

#include "Canvas.h"
#include "ShipLayout.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace mediagen
{

namespace
{
    using Ogre::Vector2;
    using Ogre::Vector3;

    const float pi = 3.14159265358979f;

    // One vertex as it is laid out in the buffer: position, normal and texture coordinates, eight
    // floats in that order.
    struct Vertex
    {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
    };

    // The triangles of one material; becomes one sub-mesh.
    struct Part
    {
        std::string                material;  // material name written into the mesh
        std::vector<Vertex>        vertices;
        // With 16-bit indices, a Part must stay at or below 65536 vertices for its indices to
        // reach them all.
        std::vector<Ogre::uint16>  indices;   // triangle list, counter-clockwise front faces
    };

    // What a grid's point function returns; addGrid works out the normal itself from the
    // triangles.
    struct SurfacePoint
    {
        Vector3 position;
        Vector2 uv;
    };

    // A rows x columns grid of points joined into quads. Its front faces
    // the side of cross(next row - this row, next column - this column),
    // or the other side with `flip`. Normals are smoothed over the grid
    // only, so separate grids meet at a crease. With `closedColumns` the
    // first and last columns are the same points (a lathe's seam) and
    // share their normals.
    void addGrid(Part& part, int rows, int columns, const std::function<SurfacePoint(int, int)>& at,
                 bool flip, bool closedColumns = false)
    {
        // Indices count on from the Part's existing vertices, so several grids and caps can share
        // one Part.
        const size_t base = part.vertices.size();
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
            {
                const SurfacePoint p = at(i, j);
                // Normals start at zero and collect the face normals of every triangle that uses
                // the vertex.
                part.vertices.push_back({p.position, Vector3::ZERO, p.uv});
            }
        // Row-major numbering: with 29 columns, point (2, 3) is base + 2*29 + 3 = base + 61.
        auto index = [&](int i, int j) { return base + static_cast<size_t>(i) * columns + j; };

        auto addTriangle = [&](size_t a, size_t b, size_t c) {
            // Swapping the last two corners reverses the winding, which turns both the drawn front
            // face and the summed face normal to the other side.
            if (flip)
                std::swap(b, c);
            // The cross product is left unnormalised, so larger triangles weigh more in the
            // smoothed vertex normal.
            const Vector3 faceNormal = (part.vertices[b].position - part.vertices[a].position)
                .crossProduct(part.vertices[c].position - part.vertices[a].position);
            for (size_t v : {a, b, c})
            {
                part.vertices[v].normal += faceNormal;
                part.indices.push_back(static_cast<Ogre::uint16>(v));
            }
        };
        for (int i = 0; i + 1 < rows; ++i)
            for (int j = 0; j + 1 < columns; ++j)
            {
                // Each quad splits along its (i, j) to (i+1, j+1) diagonal into two triangles
                // wound the same way.
                addTriangle(index(i, j), index(i + 1, j), index(i + 1, j + 1));
                addTriangle(index(i, j), index(i + 1, j + 1), index(i, j + 1));
            }

        // The seam's two copies each gathered face normals from one side only; summing them before
        // normalising gives both the same direction, so shading shows no seam.
        if (closedColumns)
            for (int i = 0; i < rows; ++i)
            {
                const Vector3 shared = part.vertices[index(i, 0)].normal + part.vertices[index(i, columns - 1)].normal;
                part.vertices[index(i, 0)].normal = shared;
                part.vertices[index(i, columns - 1)].normal = shared;
            }
        for (size_t v = base; v < part.vertices.size(); ++v)
        {
            Vector3& n = part.vertices[v].normal;
            // Points whose faces cancel or vanish can sum to a zero normal; those get +Y rather
            // than normalising a zero vector.
            n = n.squaredLength() > 1e-12f ? n.normalisedCopy() : Vector3::UNIT_Y;
        }
    }

    // A flat cap: a fan from `centre` to the closed outline `ring`, facing
    // `facing`. All its vertices share that normal.
    void addCap(Part& part, const Vector3& centre, const std::vector<Vector3>& ring, const Vector3& facing,
                const std::function<Vector2(const Vector3&)>& uvOf)
    {
        const size_t base = part.vertices.size();
        // The centre takes the same facing normal as the ring, so the whole cap shades flat and
        // creases against the surface it closes.
        part.vertices.push_back({centre, facing, uvOf(centre)});
        for (const Vector3& p : ring)
            part.vertices.push_back({p, facing, uvOf(p)});
        // The fan adds no closing triangle from the last point back to the first, so the ring must
        // repeat its first point at its end; the callers here pass around+1 points for that.
        for (size_t k = 0; k + 1 < ring.size(); ++k)
        {
            size_t a = base, b = base + 1 + k, c = base + 2 + k;
            const Vector3 n = (part.vertices[b].position - part.vertices[a].position)
                .crossProduct(part.vertices[c].position - part.vertices[a].position);
            // Winding is chosen per triangle by checking the cross product against facing, so the
            // ring may run in either direction.
            if (n.dotProduct(facing) < 0)
                std::swap(b, c);
            part.indices.push_back(static_cast<Ogre::uint16>(a));
            part.indices.push_back(static_cast<Ogre::uint16>(b));
            part.indices.push_back(static_cast<Ogre::uint16>(c));
        }
    }

    // Interpolates a smooth curve through (key, value) pairs with rising keys.
    float smoothCurve(const std::vector<std::pair<float, float>>& table, float key)
    {
        // Keys outside the table clamp to the end values, so the curve is flat beyond tail and
        // nose.
        if (key <= table.front().first)
            return table.front().second;
        if (key >= table.back().first)
            return table.back().second;
        size_t k = 0;
        // Finds the segment with table[k].first < key <= table[k+1].first; the two checks above
        // keep k+1 inside the table.
        while (table[k + 1].first < key)
            ++k;
        // Tangent at a key is the central difference of its neighbours, one-sided at the first and
        // last keys.
        auto slope = [&](size_t i) {
            const size_t lo = i == 0 ? 0 : i - 1;
            const size_t hi = std::min(table.size() - 1, i + 1);
            return (table[hi].second - table[lo].second) / (table[hi].first - table[lo].first);
        };
        const float h = table[k + 1].first - table[k].first;
        const float t = (key - table[k].first) / h;
        const float t2 = t * t, t3 = t2 * t;
        // Cubic Hermite segment: t=0 gives table[k].second and t=1 gives table[k+1].second, and
        // the tangent terms are multiplied by h because t spans the segment as 0..1, so slopes
        // match across keys and the outline has no kinks.
        return (2 * t3 - 3 * t2 + 1) * table[k].second + (t3 - 2 * t2 + t) * h * slope(k)
             + (-2 * t3 + 3 * t2) * table[k + 1].second + (t3 - t2) * h * slope(k + 1);
    }

    // Half-thickness of a symmetric wing section at chord fraction c, for
    // a section one unit thick; closed at the trailing edge.
    float sectionHalfThickness(float c)
    {
        // At c=1 the terms cancel to 0, closing the trailing edge; at c=0.3 the bracket is about
        // 0.1, and the factor 5 makes that 0.5, half of a unit-thick section.
        return 5.0f * (0.2969f * std::sqrt(c) - 0.1260f * c - 0.3516f * c * c
                       + 0.2843f * c * c * c - 0.1036f * c * c * c * c);
    }

    // Chord fractions crowded towards the rounded leading edge.
    float chordFraction(int k, int count)
    {
        // Cosine spacing: with count 10, k=1 gives about 0.024 and k=5 gives 0.5, so steps are
        // shortest at the leading and trailing edges.
        return 0.5f * (1.0f - std::cos(pi * k / count));
    }

    float signedPower(float value, float exponent)
    {
        const float magnitude = std::pow(std::fabs(value), exponent);
        // Keeping the sign lets exponents below 1 push each quadrant's values towards ±1, which
        // turns the elliptical cross-section boxier on both sides of each axis.
        return value < 0 ? -magnitude : magnitude;
    }

    // ---- The ship's parts. The ship faces +Z, +Y is up, +X is its left.

    // Outline of the fuselage along its length: half-width, top and bottom.
    const std::vector<std::pair<float, float>> fuselageHalfWidth = {
        {ship::tailZ, 2.15f}, {-7.5f, 2.25f}, {-5.0f, 2.30f}, {-1.0f, 2.25f}, {3.5f, 2.05f},
        {7.0f, 1.70f}, {10.0f, 1.25f}, {12.5f, 0.78f}, {14.3f, 0.32f}, {ship::noseZ, 0.02f}};
    // Same keys as the width table, so all three outline curves bend at the same stations along Z.
    const std::vector<std::pair<float, float>> fuselageTop = {
        {ship::tailZ, 1.05f}, {-7.5f, 1.15f}, {-5.0f, 1.25f}, {-1.0f, 1.30f}, {3.5f, 1.30f},
        {7.0f, 1.12f}, {10.0f, 0.86f}, {12.5f, 0.48f}, {14.3f, 0.12f}, {ship::noseZ, -0.10f}};
    const std::vector<std::pair<float, float>> fuselageBottom = {
        {ship::tailZ, -0.85f}, {-7.5f, -0.90f}, {-5.0f, -0.95f}, {-1.0f, -1.00f}, {3.5f, -1.00f},
        {7.0f, -0.95f}, {10.0f, -0.82f}, {12.5f, -0.60f}, {14.3f, -0.36f}, {ship::noseZ, -0.18f}};
    const float chineY = -0.1f;   // height of the widest line of the fuselage

    Vector3 fuselagePoint(float z, float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float top = smoothCurve(fuselageTop, z);
        const float bottom = smoothCurve(fuselageBottom, z);
        // Rounder above, flatter below.
        const float y = s >= 0 ? chineY + (top - chineY) * signedPower(s, 2.0f / 2.3f)
                               : chineY + (chineY - bottom) * signedPower(s, 2.0f / 3.2f);
        // Angle 0 gives the widest point at chineY, +pi/2 the top and -pi/2 the bottom; x uses yet
        // another power, so the sides are flatter than the top.
        return Vector3(smoothCurve(fuselageHalfWidth, z) * signedPower(c, 2.0f / 2.6f), y, z);
    }

    void addFuselage(Part& hull, Part& metal)
    {
        const int rings = 30;
        const int around = 28;
        auto ringZ = [&](int i) {
            // Rings crowd towards the nose, where the outline bends most.
            const float t = float(i) / (rings - 1);
            // Maps t=0 to tailZ and t=1 to noseZ; the mapping's slope is 1.5 at the tail and 0.5
            // at the nose, so rings near the nose are three times closer.
            return ship::tailZ + (ship::noseZ - ship::tailZ) * (1.0f - (1.0f - t) * (1.0f - t) * 0.5f - 0.5f * (1.0f - t));
        };
        // Angles start at the keel, so the texture's seam runs underneath.
        auto angleAt = [&](int j) { return -0.5f * pi + 2.0f * pi * j / around; };
        // around+1 columns repeat the first angle at 2*pi, so the seam carries both u=0 and u=0.5,
        // and closedColumns merges its normals. The 23.5 units from nose to tail fill v 0 to 0.94
        // of hullTextureLength, leaving the bottom strip plain.
        addGrid(hull, rings, around + 1, [&](int i, int j) {
            const float z = ringZ(i);
            return SurfacePoint{fuselagePoint(z, angleAt(j)),
                                Vector2(0.5f * j / around, (ship::noseZ - z) / ship::hullTextureLength)};
        }, true, true);

        // Both rings repeat their first point at the end, as addCap needs.
        std::vector<Vector3> tailRing, noseRing;
        for (int j = 0; j <= around; ++j)
        {
            tailRing.push_back(fuselagePoint(ringZ(0), angleAt(j)));
            noseRing.push_back(fuselagePoint(ringZ(rings - 1), angleAt(j)));
        }
        // (0.75, 0.97) falls in the plain-metal strip along the bottom of the texture's right
        // half; every part without markings uses it.
        auto plainMetal = [](const Vector3&) { return Vector2(0.75f, 0.97f); };
        addCap(metal, Vector3(0, chineY, ringZ(0)), tailRing, Vector3::NEGATIVE_UNIT_Z, plainMetal);
        // The last grid ring sits at noseZ, where the half-width is only 0.02, so this cap closes
        // the small opening left at the tip.
        addCap(hull, Vector3(0, -0.14f, ringZ(rings - 1)), noseRing, Vector3::UNIT_Z,
               [](const Vector3&) { return Vector2(0.25f, 0.0f); });
    }

    void addCanopy(Part& glass)
    {
        const Vector3 centre(0.0f, 0.95f, 5.0f);
        const Vector3 radii(0.95f, 0.88f, 3.4f);
        const int along = 14;
        const int across = 12;
        // a sweeps over pi from back to front, but b only over 0..pi, so y = sin(a) sin(b) never
        // drops below the centre: a half ellipsoid, open underneath.
        addGrid(glass, along + 1, across + 1, [&](int i, int j) {
            const float a = pi * i / along;    // from the back to the front
            const float b = pi * j / across;   // from the left side over the top to the right
            const Vector3 p(radii.x * std::sin(a) * std::cos(b), radii.y * std::sin(a) * std::sin(b),
                            -radii.z * std::cos(a));
            return SurfacePoint{centre + p, Vector2(float(j) / across, 1.0f - float(i) / along)};
        }, true);
    }

    // A thin lifting surface: wing or fin. Its span runs from `root` along
    // `spanDirection` for `span` units; its chord runs back from the leading
    // edge along -Z; its thickness lies along `thicknessDirection`.
    struct Airfoil
    {
        Vector3 root;
        Vector3 spanDirection;
        Vector3 thicknessDirection;
        float   span;
        float   rootLeadingZ, rootTrailingZ;
        float   tipLeadingZ, tipTrailingZ;
        float   rootThickness, tipThickness;
    };

    void addAirfoil(Part& part, const Airfoil& f, const std::function<Vector2(float span, float chord, const Vector3&)>& uvOf)
    {
        const int spanSteps = 6;
        const int chordSteps = 10;
        // Leading edge, trailing edge and thickness all taper linearly from root (s=0) to tip
        // (s=1). The span and thickness offsets set x and y, then z is replaced by the chord
        // position, so any Z in those directions is ignored.
        auto surface = [&](float s, float c, float side) {
            const float leading = f.rootLeadingZ + (f.tipLeadingZ - f.rootLeadingZ) * s;
            const float trailing = f.rootTrailingZ + (f.tipTrailingZ - f.rootTrailingZ) * s;
            const float thickness = f.rootThickness + (f.tipThickness - f.rootThickness) * s;
            Vector3 p = f.root + f.spanDirection * (f.span * s) + f.thicknessDirection * (side * thickness * sectionHalfThickness(c));
            p.z = leading + (trailing - leading) * c;
            return p;
        };
        // Which grid orientation faces outwards depends on the handedness
        // of the span, chord and thickness directions.
        const bool outwardIsCross = f.spanDirection.crossProduct(Vector3::NEGATIVE_UNIT_Z).dotProduct(f.thicknessDirection) > 0;
        for (float side : {1.0f, -1.0f})
        {
            // side +1 and -1 give the two skins from the same rows and columns, so they need
            // opposite flips to both face outward.
            addGrid(part, spanSteps + 1, chordSteps + 1, [&](int i, int j) {
                const float s = float(i) / spanSteps;
                const float c = chordFraction(j, chordSteps);
                const Vector3 p = surface(s, c, side);
                return SurfacePoint{p, uvOf(s, c, p)};
            }, (side > 0) != outwardIsCross);
        }
        // Close the tip with a strip between the two sides.
        std::vector<Vector3> upper, lower;
        for (int j = 0; j <= chordSteps; ++j)
        {
            upper.push_back(surface(1.0f, chordFraction(j, chordSteps), 1.0f));
            lower.push_back(surface(1.0f, chordFraction(j, chordSteps), -1.0f));
        }
        // The tip strip gets its own vertices, with the span direction as their normal, so the tip
        // shades flat and creases against both skins.
        const size_t base = part.vertices.size();
        const Vector3 tipFacing = f.spanDirection;
        for (int j = 0; j <= chordSteps; ++j)
        {
            part.vertices.push_back({upper[j], tipFacing, uvOf(1.0f, chordFraction(j, chordSteps), upper[j])});
            part.vertices.push_back({lower[j], tipFacing, uvOf(1.0f, chordFraction(j, chordSteps), lower[j])});
        }
        for (int j = 0; j < chordSteps; ++j)
        {
            size_t a = base + 2 * j, b = base + 2 * j + 1, c = base + 2 * j + 2, d = base + 2 * j + 3;
            auto emit = [&](size_t p, size_t q, size_t r) {
                const Vector3 n = (part.vertices[q].position - part.vertices[p].position)
                    .crossProduct(part.vertices[r].position - part.vertices[p].position);
                // As in addCap, winding is settled per triangle against the tip's facing.
                if (n.dotProduct(tipFacing) < 0)
                    std::swap(q, r);
                for (size_t v : {p, q, r})
                    part.indices.push_back(static_cast<Ogre::uint16>(v));
            };
            // a and c are upper points and b and d lower points at chord steps j and j+1, so these
            // two triangles cover the quad between them.
            emit(a, b, d);
            emit(a, d, c);
        }
    }

    Vector2 wingUv(const Vector3& p)
    {
        // |x| puts both wings on the same texture area. E.g. |x| = 6.25 gives u = 0.5 + 0.5 * 0.5
        // = 0.75, and z = -3 gives v = 0.5 * 0.5 = 0.25; clamping keeps it all in the top right
        // quarter.
        const float u = 0.5f + 0.5f * std::min(1.0f, std::max(0.0f, (std::fabs(p.x) - ship::wingTextureInnerX) / ship::wingTextureWidth));
        const float v = 0.5f * std::min(1.0f, std::max(0.0f, (ship::wingTextureFrontZ - p.z) / ship::wingTextureDepth));
        return Vector2(u, v);
    }

    void addWings(Part& hull)
    {
        for (float side : {1.0f, -1.0f})
        {
            Airfoil wing;
            wing.root = Vector3(side * ship::wingRootX, -0.25f, 0.0f);
            // A slight dihedral: the tips sit half a unit higher.
            wing.spanDirection = Vector3(side * ship::wingSpan, 0.5f, 0.0f).normalisedCopy();
            wing.thicknessDirection = Vector3::UNIT_Y;
            // span is the length of the tilted vector, so the tip ends at |x| = 1.7 + 8.8 = 10.5
            // and y = -0.25 + 0.5 = 0.25, where the wingtip pods sit.
            wing.span = Vector3(ship::wingSpan, 0.5f, 0.0f).length();
            wing.rootLeadingZ = 2.5f;  wing.rootTrailingZ = -7.0f;
            wing.tipLeadingZ = -4.6f;  wing.tipTrailingZ = -8.2f;
            wing.rootThickness = 0.55f; wing.tipThickness = 0.16f;
            addAirfoil(hull, wing, [](float, float, const Vector3& p) { return wingUv(p); });
        }
    }

    void addFins(Part& hull)
    {
        // 14 degrees in radians; the span direction leans each fin outward by this much from
        // vertical, and the thickness direction stays perpendicular to it.
        const float cant = 14.0f * pi / 180.0f;
        for (float side : {1.0f, -1.0f})
        {
            Airfoil fin;
            fin.root = Vector3(side * 1.35f, 0.7f, 0.0f);
            fin.spanDirection = Vector3(side * std::sin(cant), std::cos(cant), 0.0f);
            fin.thicknessDirection = Vector3(side * std::cos(cant), -std::sin(cant), 0.0f);
            fin.span = 4.3f;
            fin.rootLeadingZ = -3.2f;  fin.rootTrailingZ = -8.3f;
            fin.tipLeadingZ = -7.3f;   fin.tipTrailingZ = -9.3f;
            fin.rootThickness = 0.36f; fin.tipThickness = 0.14f;
            addAirfoil(hull, fin, [](float s, float c, const Vector3&) {
                // Fins use the bottom right quarter: u runs 0.52 to 0.98 across the chord, and v
                // runs from 0.5 at the tip to 0.9 at the root, clear of the metal strip.
                return Vector2(0.5f + 0.5f * (0.04f + 0.92f * c), 0.5f + 0.5f * 0.8f * (1.0f - s));
            });
        }
    }

    // A surface of revolution around an axis parallel to Z through `axis`;
    // `profile` holds (radius, z) pairs in order along the surface.
    void addLathe(Part& part, const Vector3& axis, const std::vector<Vector2>& profile, int around,
                  const std::function<Vector2(int, int)>& uvOf)
    {
        // Rows follow the profile and columns go round the axis, with the first angle repeated at
        // 2*pi; closedColumns shares the seam's normals, and the profile's order decides which
        // side faces out.
        addGrid(part, static_cast<int>(profile.size()), around + 1, [&](int i, int j) {
            const float angle = 2.0f * pi * j / around;
            const Vector3 p = axis + Vector3(profile[i].x * std::cos(angle), profile[i].x * std::sin(angle), profile[i].y);
            return SurfacePoint{p, uvOf(i, j)};
        }, false, true);
    }

    void addNozzles(Part& metal, Part& glow)
    {
        const int around = 20;
        auto plain = [](int, int) { return Vector2(0.75f, 0.97f); };
        for (float side : {1.0f, -1.0f})
        {
            const Vector3 axis(side * ship::nozzleX, ship::nozzleY, 0.0f);
            const float exitZ = ship::nozzleExitZ;
            // Outside, rim and inside of the bell as three surfaces, so the
            // rim keeps sharp edges.
            addLathe(metal, axis, {{0.95f, ship::tailZ + 0.2f}, {0.92f, exitZ + 1.0f}, {0.97f, exitZ + 0.45f}, {1.05f, exitZ}},
                     around, plain);
            // Both profile points lie at exitZ, so this lathe is a flat ring from radius 1.05 to
            // 0.93.
            addLathe(metal, axis, {{1.05f, exitZ}, {0.93f, exitZ}}, around, plain);
            addLathe(metal, axis, {{0.93f, exitZ}, {0.82f, exitZ + 0.45f}, {0.72f, exitZ + 1.0f}, {0.70f, exitZ + 1.1f}},
                     around, plain);

            std::vector<Vector3> ring;
            for (int j = 0; j <= around; ++j)
            {
                const float angle = 2.0f * pi * j / around;
                // Radius 0.71 is just over the inner profile's 0.70, and the disc sits 0.05 before
                // that profile ends at exitZ + 1.1.
                ring.push_back(axis + Vector3(0.71f * std::cos(angle), 0.71f * std::sin(angle), exitZ + 1.05f));
            }
            // Maps the disc onto the whole glow texture, centre at (0.5, 0.5) and rim at its
            // edges; v is negated against y because texture rows run downwards.
            addCap(glow, axis + Vector3(0, 0, exitZ + 1.05f), ring, Vector3::NEGATIVE_UNIT_Z,
                   [&](const Vector3& p) { return Vector2(0.5f + 0.5f * (p.x - axis.x) / 0.71f, 0.5f - 0.5f * (p.y - axis.y) / 0.71f); });
        }
    }

    // Slim pods on the wingtips, pointed at the front.
    void addWingtipPods(Part& hull)
    {
        for (float side : {1.0f, -1.0f})
        {
            // 0.05 beyond the wingtip at |x| 10.5, at the height 0.25 that the dihedral lifts the
            // tip to.
            const Vector3 axis(side * (ship::wingRootX + ship::wingSpan + 0.05f), 0.25f, 0.0f);
            // The profile starts and ends at radius 0, so both ends close to a point and need no
            // caps.
            addLathe(hull, axis, {{0.0f, -2.6f}, {0.12f, -3.0f}, {0.24f, -3.6f}, {0.26f, -4.3f},
                                  {0.26f, -8.3f}, {0.18f, -8.8f}, {0.0f, -8.9f}},
                     12, [](int, int) { return Vector2(0.75f, 0.97f); });
        }
    }

    Ogre::MeshPtr buildMesh(const std::vector<Part>& parts)
    {
        // writeShipMesh removes this mesh after exporting it, so a later call can create the same
        // name again.
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(
            ship::meshName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        Ogre::AxisAlignedBox bounds;
        Ogre::Real radius = 0;
        for (const Part& part : parts)
        {
            Ogre::SubMesh* sub = mesh->createSubMesh();
            // Each Part gets its own vertex data, matching the indices that each Part numbers from
            // 0.
            sub->useSharedVertices = false;
            // A sub-mesh keeps a material, not a name, so the name must
            // exist here; the real material comes from the ship's script.
            const Ogre::String& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
            if (!Ogre::MaterialManager::getSingleton().resourceExists(part.material, group))
                Ogre::MaterialManager::getSingleton().create(part.material, group);
            sub->setMaterialName(part.material, group);

            sub->vertexData = new Ogre::VertexData();
            sub->vertexData->vertexCount = part.vertices.size();
            Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
            size_t offset = 0;
            // Interleaved layout of 12 + 12 + 8 = 32 bytes per vertex, in the order the floats are
            // pushed below; offset ends as the vertex size given to createVertexBuffer.
            offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
            offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
            offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();

            std::vector<float> data;
            data.reserve(part.vertices.size() * 8);
            for (const Vertex& v : part.vertices)
            {
                data.insert(data.end(), {v.position.x, v.position.y, v.position.z,
                                         v.normal.x, v.normal.y, v.normal.z, v.uv.x, v.uv.y});
                bounds.merge(v.position);
                // The radius is measured from the mesh origin, not the box centre, so the sphere
                // around the origin holds every vertex.
                radius = std::max(radius, v.position.length());
            }
            Ogre::HardwareVertexBufferSharedPtr vertices = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
                offset, part.vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
            // The last argument asks to discard the buffer's previous contents before the write.
            vertices->writeData(0, vertices->getSizeInBytes(), data.data(), true);
            sub->vertexData->vertexBufferBinding->setBinding(0, vertices);

            Ogre::HardwareIndexBufferSharedPtr indices = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
                Ogre::HardwareIndexBuffer::IT_16BIT, part.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
            indices->writeData(0, indices->getSizeInBytes(), part.indices.data(), true);
            sub->indexData->indexBuffer = indices;
            sub->indexData->indexCount = part.indices.size();
            sub->indexData->indexStart = 0;
        }
        // One box covers all parts; false skips padding it.
        mesh->_setBounds(bounds, false);
        mesh->_setBoundingSphereRadius(radius);
        mesh->load();
        return mesh;
    }
}

namespace
{
    // The ship's parts, each of its material.
    std::vector<Part> shipParts()
    {
        // The references stay valid because nothing resizes the vector after this point.
        std::vector<Part> parts(4);
        Part& hull = parts[0];
        Part& glass = parts[1];
        Part& metal = parts[2];
        Part& glow = parts[3];
        hull.material = ship::hullMaterial;
        glass.material = ship::canopyMaterial;
        metal.material = ship::nozzleMaterial;
        glow.material = ship::glowMaterial;

        // addFuselage writes to two Parts: the skin and nose cap go to the hull, the tail cap to
        // plain metal.
        addFuselage(hull, metal);
        addWings(hull);
        addFins(hull);
        addWingtipPods(hull);
        addCanopy(glass);
        addNozzles(metal, glow);
        return parts;
    }

    // ---- The application icon: the ship seen from above, nose to the
    // upper right, drawn by a small rasteriser of our own (the build has
    // no display to render with).

    struct IconLook
    {
        const char*       material;
        Ogre::ColourValue colour;
        bool              glows;     // lit by itself, not by the lamp
    };

    // drawIcon looks each Part up here by material name; a Part with no match falls back to the
    // first entry, the hull look.
    const IconLook iconLooks[] = {
        {ship::hullMaterial,   Ogre::ColourValue(0.80f, 0.82f, 0.86f), false},
        {ship::canopyMaterial, Ogre::ColourValue(0.18f, 0.36f, 0.55f), false},
        {ship::nozzleMaterial, Ogre::ColourValue(0.30f, 0.30f, 0.33f), false},
        {ship::glowMaterial,   Ogre::ColourValue(1.00f, 0.62f, 0.20f), true},
    };

    const Vector3 iconViewDirection = Vector3(-0.45f, -1.0f, 0.35f).normalisedCopy();  // from the eye into the scene
    const Vector3 iconNoseOnScreen  = Vector3(1.0f, 0.0f, 1.0f);   // the world direction drawn upwards
    const Vector3 iconLight         = Vector3(0.3f, 1.0f, 0.4f).normalisedCopy();    // towards the lamp
    const float   iconAmbient       = 0.35f;
    const float   iconFill          = 0.9f;   // share of the icon the ship spans
    const int     iconSupersample   = 4;      // samples per pixel along each axis

    // Paints the parts into a size x size picture with a transparent ground.
    Canvas drawIcon(const std::vector<Part>& parts, int size)
    {
        // Removes the nose direction's component along the view, so what is left lies in the
        // screen plane and becomes screen-up; right then completes the frame.
        const Vector3 up    = (iconNoseOnScreen - iconViewDirection * iconNoseOnScreen.dotProduct(iconViewDirection))
                                  .normalisedCopy();
        const Vector3 right = iconViewDirection.crossProduct(up);

        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Part& part : parts)
            for (const Vertex& v : part.vertices)
            {
                minX = std::min(minX, v.position.dotProduct(right)); maxX = std::max(maxX, v.position.dotProduct(right));
                minY = std::min(minY, v.position.dotProduct(up));    maxY = std::max(maxY, v.position.dotProduct(up));
            }
        const int   samples = size * iconSupersample;
        // The larger extent sets the scale, so the ship fits both ways: size 32 gives 128 samples
        // and the ship spans about 0.9 * 128 = 115 of them.
        const float scale   = iconFill * samples / std::max(maxX - minX, maxY - minY);
        const float centreX = (minX + maxX) / 2, centreY = (minY + maxY) / 2;
        auto toScreen = [&](const Vector3& p) {
            // Screen y grows downwards, so up is subtracted; z is depth along the view, smaller
            // nearer the eye.
            return Vector3((p.dotProduct(right) - centreX) * scale + samples / 2.0f,
                           (centreY - p.dotProduct(up)) * scale + samples / 2.0f,
                           p.dotProduct(iconViewDirection));
        };

        // Depth starts far away and colour fully transparent, so samples no triangle covers stay
        // clear.
        std::vector<float> depth(size_t(samples) * samples, 1e9f);
        std::vector<Ogre::ColourValue> colour(size_t(samples) * samples, Ogre::ColourValue(0, 0, 0, 0));
        for (const Part& part : parts)
        {
            const IconLook* look = &iconLooks[0];
            for (const IconLook& candidate : iconLooks)
                if (part.material == candidate.material)
                    look = &candidate;
            for (size_t t = 0; t + 2 < part.indices.size(); t += 3)
            {
                const Vertex* v[3] = {&part.vertices[part.indices[t]], &part.vertices[part.indices[t + 1]],
                                      &part.vertices[part.indices[t + 2]]};
                Vector3 p[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = toScreen(v[i]->position);
                // Twice the signed screen area. Both signs are drawn, because dividing the weights
                // below by it keeps them positive inside either way, so there is no back-face
                // culling.
                const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
                // Triangles seen edge-on cover no samples.
                if (std::abs(area) < 1e-6f)
                    continue;
                const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
                const int x1 = std::min(samples - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
                const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
                const int y1 = std::min(samples - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                    {
                        const float px = x + 0.5f, py = y + 0.5f;
                        float w[3];
                        for (int i = 0; i < 3; ++i)
                        {
                            const Vector3& a = p[(i + 1) % 3];
                            const Vector3& b = p[(i + 2) % 3];
                            // Barycentric weight of corner i: the edge opposite it evaluated at
                            // the sample centre, over the full area. All three are non-negative
                            // only inside the triangle, and they sum to 1.
                            w[i] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
                        }
                        if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                            continue;
                        const float z = w[0] * p[0].z + w[1] * p[1].z + w[2] * p[2].z;
                        const size_t at = size_t(y) * samples + x;
                        // The nearer fragment wins; on equal depth the one drawn first keeps the
                        // sample.
                        if (z >= depth[at])
                            continue;
                        depth[at] = z;
                        Vector3 normal = (v[0]->normal * w[0] + v[1]->normal * w[1] + v[2]->normal * w[2]).normalisedCopy();
                        if (normal.dotProduct(iconViewDirection) > 0)
                            normal = -normal;  // the inside of an open surface
                        // Lambert light with an ambient floor: a face turned away from the lamp
                        // keeps 0.35 of its colour, and one facing the lamp gets all of it.
                        const float light = look->glows ? 1.0f
                            : iconAmbient + (1 - iconAmbient) * std::max(0.0f, normal.dotProduct(iconLight));
                        Ogre::ColourValue shaded = look->colour * light;
                        shaded.a = 1;
                        colour[at] = shaded;
                    }
            }
        }

        // Each pixel averages its samples; its alpha is the share covered.
        Canvas icon(size, size, Ogre::ColourValue(0, 0, 0, 0));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                Ogre::ColourValue sum(0, 0, 0, 0);
                for (int sy = 0; sy < iconSupersample; ++sy)
                    for (int sx = 0; sx < iconSupersample; ++sx)
                    {
                        const Ogre::ColourValue& c =
                            colour[size_t(y * iconSupersample + sy) * samples + x * iconSupersample + sx];
                        // Summed premultiplied, so transparent samples add nothing to the colour.
                        sum += Ogre::ColourValue(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
                    }
                // Dividing by the covered amount undoes the premultiplication: 4 of 16 samples
                // covered gives alpha 0.25 with the mean colour of those 4.
                if (sum.a > 0)
                    icon.at(x, y) = Ogre::ColourValue(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a,
                                                      sum.a / (iconSupersample * iconSupersample));
            }
        return icon;
    }
}

void writeShipMesh(const std::string& folder)
{
    std::vector<Part> parts = shipParts();
    Ogre::MeshPtr mesh = buildMesh(parts);
    Ogre::MeshSerializer().exportMesh(mesh.get(), folder + "/" + ship::meshName);
    // Removing the manual mesh from the manager frees its name for the next call.
    Ogre::MeshManager::getSingleton().remove(mesh);
}

void writeShipIcons(const std::string& folder, const std::vector<int>& sizes)
{
    // The parts are built once and drawn again at each requested size.
    const std::vector<Part> parts = shipParts();
    for (int size : sizes)
        drawIcon(parts, size).save(folder + "/vorlan-demo-" + std::to_string(size) + ".png", true);
}

}
