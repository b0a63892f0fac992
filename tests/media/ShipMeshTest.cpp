// The ship's geometry as the flight rig relies on it: nose towards +Z, up
// towards +Y, a ship's proportions, and normals that agree with the
// triangles' winding so that lighting and culling show the outside.

#include "MediaEngine.h"

#include <Ogre.h>

#include <array>
#include <cmath>
#include <map>

namespace
{
    struct SubMeshGeometry
    {
        std::vector<Ogre::Vector3> positions;
        std::vector<Ogre::Vector3> normals;
        std::vector<Ogre::uint32>  indices;
        Ogre::Vector3 centre() const
        {
            Ogre::AxisAlignedBox box;
            for (const Ogre::Vector3& p : positions)
                box.merge(p);
            return box.getCenter();
        }
    };

    // The ship's file read into a private mesh with readable buffers.
    class ShipGeometry
    {
    public:
        ShipGeometry()
        {
            Ogre::DataStreamPtr file = Ogre::ResourceGroupManager::getSingleton().openResource(
                "VLN-002.mesh", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
            mesh = Ogre::MeshManager::getSingleton().createManual("ShipGeometryProbe", "Vorlan");
            mesh->setVertexBufferPolicy(Ogre::HardwareBuffer::HBU_STATIC, true);
            mesh->setIndexBufferPolicy(Ogre::HardwareBuffer::HBU_STATIC, true);
            Ogre::MeshSerializer().importMesh(file, mesh.get());
            for (Ogre::SubMesh* sub : mesh->getSubMeshes())
                parts[sub->getMaterialName()] = read(sub);
        }

        ~ShipGeometry()
        {
            // Filled by hand rather than loaded, the mesh would keep its parts
            // (and through them its materials) for ever: the engine frees
            // them only when it unloads a mesh, and skips one never loaded.
            while (mesh->getNumSubMeshes() > 0)
                mesh->destroySubMesh(0);
            OGRE_DELETE mesh->sharedVertexData;
            mesh->sharedVertexData = nullptr;
            Ogre::MeshManager::getSingleton().remove(mesh);
        }

        Ogre::MeshPtr                          mesh;
        std::map<std::string, SubMeshGeometry> parts;   // by material name

    private:
        static SubMeshGeometry read(Ogre::SubMesh* sub)
        {
            SubMeshGeometry g;
            Ogre::VertexData* vertices = sub->useSharedVertices ? sub->parent->sharedVertexData : sub->vertexData;
            const Ogre::VertexElement* position =
                vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
            const Ogre::VertexElement* normal =
                vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
            EXPECT_NE(nullptr, vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES))
                << sub->getMaterialName() << " has no texture coordinates";
            if (!position || !normal)
            {
                ADD_FAILURE() << sub->getMaterialName() << " lacks positions or normals";
                return g;
            }
            Ogre::HardwareVertexBufferSharedPtr buffer =
                vertices->vertexBufferBinding->getBuffer(position->getSource());
            const unsigned char* base = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
            for (size_t i = 0; i < vertices->vertexCount; ++i)
            {
                const unsigned char* vertex = base + (vertices->vertexStart + i) * buffer->getVertexSize();
                float* p;
                float* n;
                position->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &p);
                normal->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &n);
                g.positions.emplace_back(p[0], p[1], p[2]);
                g.normals.emplace_back(n[0], n[1], n[2]);
            }
            buffer->unlock();

            Ogre::HardwareIndexBufferSharedPtr indices = sub->indexData->indexBuffer;
            const void* data = indices->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
            for (size_t i = 0; i < sub->indexData->indexCount; ++i)
            {
                const size_t at = sub->indexData->indexStart + i;
                g.indices.push_back(indices->getType() == Ogre::HardwareIndexBuffer::IT_16BIT
                                        ? static_cast<const Ogre::uint16*>(data)[at]
                                        : static_cast<const Ogre::uint32*>(data)[at]);
            }
            indices->unlock();
            return g;
        }
    };
}

TEST(ShipMesh, facesPlusZWithItsTopTowardsPlusY)
{
    ShipGeometry ship;
    const Ogre::AxisAlignedBox& box = ship.mesh->getBounds();
    const Ogre::Vector3 size = box.getSize();

    // Longer than wide, wider than tall, the size of a small ship.
    EXPECT_GT(size.z, size.x);
    EXPECT_GT(size.x, size.y);
    EXPECT_GE(size.z, 20);
    EXPECT_LE(size.z, 30);

    // The nose reaches further ahead of the centre than the tail behind it;
    // the nozzles glow at the back, the canopy sits on top towards the front.
    EXPECT_GT(box.getMaximum().z, -box.getMinimum().z);
    ASSERT_EQ(1u, ship.parts.count("Vorlan/EngineGlow"));
    ASSERT_EQ(1u, ship.parts.count("Vorlan/Canopy"));
    const Ogre::Vector3 nozzles = ship.parts["Vorlan/EngineGlow"].centre();
    const Ogre::Vector3 canopy = ship.parts["Vorlan/Canopy"].centre();
    EXPECT_LT(nozzles.z, box.getMinimum().z + 0.2f * size.z);
    EXPECT_GT(canopy.z, 0);
    EXPECT_GT(canopy.y, 0.5f);
    // Left and right alike.
    EXPECT_NEAR(0, nozzles.x, 0.01);
    EXPECT_NEAR(0, canopy.x, 0.01);
}

namespace
{
    // Crossings of the ray from `origin` along `direction` with the triangles.
    int crossings(const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                  const std::vector<std::array<Ogre::Vector3, 3>>& triangles)
    {
        int count = 0;
        for (const auto& t : triangles)
        {
            const Ogre::Vector3 e1 = t[1] - t[0], e2 = t[2] - t[0];
            const Ogre::Vector3 p = direction.crossProduct(e2);
            const float det = e1.dotProduct(p);
            if (std::fabs(det) < 1e-9f)
                continue;
            const Ogre::Vector3 s = origin - t[0];
            const float u = s.dotProduct(p) / det;
            const Ogre::Vector3 q = s.crossProduct(e1);
            const float v = direction.dotProduct(q) / det;
            const float distance = e2.dotProduct(q) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && distance > 0)
                ++count;
        }
        return count;
    }
}

// Each triangle's front, as its winding and its normals say, must face out
// of the ship: a ray leaving an outer surface forwards crosses the ship's
// skin an even number of times. Triangles buried inside another part (wing
// and fin roots, nozzle fronts, the lower third of the canopy, which sinks
// into the hull) legitimately fail; a part turned inside out would fail for
// most of its triangles.
TEST(ShipMesh, surfacesFaceOutwardsWithNormalsToMatch)
{
    ShipGeometry ship;
    std::vector<std::array<Ogre::Vector3, 3>> skin;
    for (const auto& part : ship.parts)
    {
        const SubMeshGeometry& g = part.second;
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
            skin.push_back({g.positions[g.indices[i]], g.positions[g.indices[i + 1]], g.positions[g.indices[i + 2]]});
    }
    EXPECT_GE(skin.size(), 300u);
    EXPECT_LE(skin.size(), 6000u);

    for (const auto& part : ship.parts)
    {
        const SubMeshGeometry& g = part.second;
        size_t facingIn = 0, normalsAgainstWinding = 0, counted = 0;
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
        {
            const Ogre::uint32 a = g.indices[i], b = g.indices[i + 1], c = g.indices[i + 2];
            Ogre::Vector3 face = (g.positions[b] - g.positions[a]).crossProduct(g.positions[c] - g.positions[a]);
            if (face.squaredLength() < 1e-10f)
                continue;  // the collapsed triangles at the tip of a cone
            face.normalise();
            ++counted;
            if (face.dotProduct(g.normals[a] + g.normals[b] + g.normals[c]) <= 0)
                ++normalsAgainstWinding;
            const Ogre::Vector3 centre = (g.positions[a] + g.positions[b] + g.positions[c]) / 3.0f;
            if (crossings(centre + face * 1e-3f, face, skin) % 2 != 0)
                ++facingIn;
        }
        for (const Ogre::Vector3& n : g.normals)
            EXPECT_NEAR(1.0, n.length(), 1e-3) << part.first;
        EXPECT_EQ(0u, normalsAgainstWinding) << part.first;
        EXPECT_LT(facingIn, counted / 3) << part.first << ": " << facingIn << " of " << counted
                                         << " triangles face into the ship";
    }
}
