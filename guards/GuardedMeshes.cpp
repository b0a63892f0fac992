#include "GuardedMeshes.h"

#include <OgreBitwise.h>
#include <OgreException.h>
#include <OgreMeshFileFormat.h>
#include <OgreStringConverter.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const char* const MESHES_SOURCE = "GuardedMeshes";

// Bytes in the file of one chunk's header: its id and its length.
const size_t CHUNK_HEADER = sizeof(Ogre::uint16) + sizeof(Ogre::uint32);
// Bytes in the file of one triangle of an edge list: index set, vertex
// set, three vertex indices, three shared ones and a normal of four floats.
const size_t EDGE_TRIANGLE_BYTES = 8 * sizeof(Ogre::uint32) + 4 * sizeof(float);
// The smallest edge group: a chunk header, three numbers and the edge count.
const size_t SMALLEST_EDGE_GROUP = CHUNK_HEADER + 4 * sizeof(Ogre::uint32);

// Reads the mesh's chunks as the engine does, in the file's byte order,
// checking each count against the bytes left in the file.
class MeshWalk
{
public:
    MeshWalk(Ogre::DataStream& file, bool swapped) : file(file), swapped(swapped), size(file.size()) {}

    // The chunks of the mesh, from `at` to `end`.
    void meshChunks(size_t at, size_t end)
    {
        forChunks(at, end, [&](Ogre::uint16 id, size_t body, size_t chunkEnd) {
            if (id == Ogre::M_GEOMETRY)
                geometry(body, chunkEnd);
            else if (id == Ogre::M_SUBMESH)
                submesh(body, chunkEnd);
            else if (id == Ogre::M_EDGE_LISTS)
                edgeLists(body, chunkEnd);
            else if (id == Ogre::M_MESH_BOUNDS)
                bounds(body);
            else if (id == Ogre::M_MESH_LOD_LEVEL)
                levelsOfDetail(body, chunkEnd);
        });
    }

private:
    template <typename Visit> void forChunks(size_t at, size_t end, Visit visit)
    {
        while (at + CHUNK_HEADER <= end)
        {
            file.seek(at);
            const Ogre::uint16 id = u16();
            const Ogre::uint32 length = u32();
            if (length < CHUNK_HEADER)
                return;
            visit(id, at + CHUNK_HEADER, std::min<size_t>(end, at + length));
            at += length;
        }
    }

    // vertex count, then its declaration and buffers
    void geometry(size_t at, size_t end)
    {
        file.seek(at);
        const Ogre::uint32 vertices = u32();
        forChunks(at + sizeof vertices, end, [&](Ogre::uint16 id, size_t body, size_t) {
            if (id != Ogre::M_GEOMETRY_VERTEX_BUFFER)
                return;
            file.seek(body);
            u16();                                   // the buffer's binding
            const Ogre::uint16 vertexSize = u16();
            requireBytes(body + 2 * sizeof(Ogre::uint16) + CHUNK_HEADER, Ogre::uint64(vertices) * vertexSize,
                         std::to_string(vertices) + " vertices of " + std::to_string(vertexSize) + " bytes");
        });
    }

    // material name, shared vertices?, index count, 32-bit indices?, the indices, then its chunks
    void submesh(size_t at, size_t end)
    {
        file.seek(at);
        file.getLine(false);
        bool shared = false, wide = false;
        file.read(&shared, sizeof shared);
        const Ogre::uint32 indices = u32();
        file.read(&wide, sizeof wide);
        const size_t indexBytes = wide ? sizeof(Ogre::uint32) : sizeof(Ogre::uint16);
        const size_t indicesAt = file.tell();
        if (detailRead)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "the mesh " + file.getName() + " gives a submesh after its levels of detail", MESHES_SOURCE);
        ++submeshes;
        requireBytes(indicesAt, Ogre::uint64(indices) * indexBytes,
                     std::to_string(indices) + " indices of " + std::to_string(indexBytes) + " bytes");
        meshChunks(indicesAt + size_t(indices) * indexBytes, end);
    }

    void edgeLists(size_t at, size_t end)
    {
        forChunks(at, end, [&](Ogre::uint16 id, size_t body, size_t) {
            if (id != Ogre::M_EDGE_LIST_LOD)
                return;
            file.seek(body);
            u16();                                   // the level of detail
            bool manual = false, closed = false;
            file.read(&manual, sizeof manual);
            if (manual)
                return;
            file.read(&closed, sizeof closed);
            const Ogre::uint32 triangles = u32();
            const Ogre::uint32 groups = u32();
            requireBytes(file.tell(), Ogre::uint64(triangles) * EDGE_TRIANGLE_BYTES + Ogre::uint64(groups) * SMALLEST_EDGE_GROUP,
                         std::to_string(triangles) + " edge triangles and " + std::to_string(groups) + " edge groups");
        });
    }

    // The strategy's name, the number of levels (the full mesh the first),
    // then a chunk for each further level: a mesh of its own named, or for
    // each submesh an index range, in a buffer of its own or in one of a
    // level before.
    void levelsOfDetail(size_t at, size_t end)
    {
        file.seek(at);
        file.getLine(false);
        const Ogre::uint16 levels = u16();
        const auto refuse = [&](const Ogre::String& problem) {
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "the mesh " + file.getName() + " has " + std::to_string(levels) + " levels of detail: " + problem,
                        MESHES_SOURCE);
        };
        if (levels < 1)
            refuse("the mesh itself is the first");
        // The engine sizes each submesh's levels once, for the submeshes
        // read before.
        if (detailRead)
            refuse("its levels are given twice");
        detailRead = true;
        // Indices in each level's buffers, per submesh.
        const Ogre::uint64 NO_BUFFER = ~Ogre::uint64(0);   // a level that names a mesh of its own
        std::vector<std::vector<Ogre::uint64>> buffers;
        // Level 0 is the mesh itself.
        Ogre::uint16 level = 0;
        forChunks(file.tell(), end, [&](Ogre::uint16 id, size_t body, size_t) {
            if (level + 1 >= levels)
                return;
            ++level;
            buffers.emplace_back(submeshes, NO_BUFFER);
            if (id != Ogre::M_MESH_LOD_GENERATED)
                return;
            file.seek(body + sizeof(float));   // after the level's distance or other value
            for (size_t submesh = 0; submesh < submeshes; ++submesh)
            {
                const Ogre::uint32 count = u32(), start = u32(), buffer = u32();
                Ogre::uint64 held = 0;
                if (buffer == NEW_BUFFER)
                {
                    bool wide = false;
                    file.read(&wide, sizeof wide);
                    held = u32();
                    const Ogre::uint64 bytes = held * (wide ? sizeof(Ogre::uint32) : sizeof(Ogre::uint16));
                    requireBytes(file.tell(), bytes, std::to_string(held) + " indices in level " + std::to_string(level));
                    file.skip(static_cast<long>(bytes));
                }
                else if (buffer < 1 || buffer >= level || buffers[buffer - 1][submesh] == NO_BUFFER)
                    refuse("level " + std::to_string(level) + " uses the buffer of level " + std::to_string(buffer) +
                           ", which is no generated level before it");
                else
                    held = buffers[buffer - 1][submesh];
                if (Ogre::uint64(start) + count > held)
                    refuse("level " + std::to_string(level) + " draws indices " + std::to_string(start) + " to " +
                           std::to_string(Ogre::uint64(start) + count) + " of a buffer of " + std::to_string(held));
                buffers.back()[submesh] = held;
            }
        });
    }

    // The box's least corner, its greatest, then the bounding sphere's
    // radius. The engine asserts that the least corner is nowhere above
    // the greatest, which no comparison with a value that is not a number
    // passes.
    void bounds(size_t at)
    {
        file.seek(at);
        float least[3], most[3], radius;
        for (float& value : least)
            value = f32();
        for (float& value : most)
            value = f32();
        radius = f32();
        bool sound = std::isfinite(radius) && radius >= 0;
        for (int axis = 0; axis < 3; ++axis)
            sound = sound && std::isfinite(least[axis]) && std::isfinite(most[axis]) && least[axis] <= most[axis];
        if (!sound)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "the mesh " + file.getName() + " gives bounds that are no box: from " + shown(least) + " to " +
                            shown(most) + ", radius " + Ogre::StringConverter::toString(radius),
                        MESHES_SOURCE);
    }

    static Ogre::String shown(const float (&corner)[3])
    {
        return "(" + Ogre::StringConverter::toString(corner[0]) + ", " + Ogre::StringConverter::toString(corner[1]) +
               ", " + Ogre::StringConverter::toString(corner[2]) + ")";
    }

    void requireBytes(size_t at, Ogre::uint64 needed, const Ogre::String& what)
    {
        const Ogre::uint64 left = at < size ? size - at : 0;
        if (needed > left)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        "the mesh " + file.getName() + " asks for " + what + ", " + std::to_string(needed) +
                            " bytes, and holds " + std::to_string(left) + " from there",
                        MESHES_SOURCE);
    }

    Ogre::uint16 u16()
    {
        Ogre::uint16 value = 0;
        file.read(&value, sizeof value);
        return swapped ? Ogre::Bitwise::bswap16(value) : value;
    }
    Ogre::uint32 u32()
    {
        Ogre::uint32 value = 0;
        file.read(&value, sizeof value);
        return swapped ? Ogre::Bitwise::bswap32(value) : value;
    }

    float f32()
    {
        Ogre::uint32 bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A level of detail's index range in a buffer of its own.
    static constexpr Ogre::uint32 NEW_BUFFER = 0xffffffff;

    Ogre::DataStream& file;
    const bool        swapped;             // written in the other byte order
    const size_t      size;                // of the whole file
    size_t            submeshes = 0;       // read so far
    bool              detailRead = false;  // the levels of detail, which follow every submesh
};
}

void GuardedMeshes::requireSoundMesh(Ogre::DataStream& file)
{
    const size_t start = file.tell();
    Ogre::uint16 id = 0;
    file.read(&id, sizeof id);
    const bool swapped = id == Ogre::Bitwise::bswap16(Ogre::M_HEADER);
    if (id != Ogre::M_HEADER && !swapped)
        return file.seek(start);
    file.getLine(false);                      // the serializer's version, "[MeshSerializer_v1.100]"
    const size_t meshAt = file.tell();
    Ogre::uint32 length = 0;
    file.read(&id, sizeof id);
    const size_t got = file.read(&length, sizeof length);
    if (swapped)
    {
        id = Ogre::Bitwise::bswap16(id);
        length = Ogre::Bitwise::bswap32(length);
    }
    if (got != sizeof length || id != Ogre::M_MESH)
        return file.seek(start);
    // The engine reads a file cut short without complaint as far as it
    // goes: a ship without its parts, or none at all.
    if (meshAt + length > file.size())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "the mesh " + file.getName() + " is cut short: it holds " + std::to_string(file.size()) +
                        " bytes and its mesh needs " + std::to_string(meshAt + length),
                    MESHES_SOURCE);
    // After the chunk's header, whether the mesh is skeletally animated.
    MeshWalk(file, swapped).meshChunks(meshAt + CHUNK_HEADER + sizeof(bool), meshAt + length);
    file.seek(start);
}
