#ifndef GUARDED_MESHES_H
#define GUARDED_MESHES_H

#include <OgreDataStream.h>

// A mesh file is checked before the engine reads it: the engine makes room
// for as many vertices, indices and triangles as the file's counts say and
// only then reads them, so a count of forty million in a small file costs
// gigabytes. Every such count must agree with the bytes the file holds.
namespace GuardedMeshes
{
    // Fails, naming the file and the count, when the mesh chunk runs past
    // the file's end or a count asks for more bytes than follow it. Leaves
    // the stream where it was; a file that is no mesh at all is left to the
    // engine to report.
    void requireSoundMesh(Ogre::DataStream& file);
}

#endif
