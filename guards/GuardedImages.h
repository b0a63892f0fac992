#ifndef GUARDED_IMAGES_H
#define GUARDED_IMAGES_H

// Every image the engine decodes (textures, fonts' sources, the terrain's
// heightmap and textures) has its size read from its header first: one
// whose header claims more than InputLimits.h allows is refused, naming the
// file and the size, before a byte of it is decoded. A small file can claim
// gigabytes. A DDS file holding fewer bytes than its header promises is
// refused as cut short.
namespace GuardedImages
{
    // Puts a guard in front of every image codec registered now. Call it
    // after the engine root has loaded its plug-ins (the codecs among them)
    // and before any image is loaded; call it again for a new root.
    void guardImageCodecs();

    // Fails with the first image refused since then, or else with the
    // first texture of a loaded material that failed to load, named with
    // its file, its material and why (a file no folder holds, an image its
    // codec cannot decode). The engine goes on without a texture that fails
    // to load (a material's layer is left blank): this makes such a
    // failure end the program too. Materials load when first drawn: call
    // it once a frame as well.
    void requireNoneRefused();
}

#endif
