#ifndef TERRAIN_TEXTURE_LOADER_H
#define TERRAIN_TEXTURE_LOADER_H

#include <OgreImage.h>
#include <OgreResource.h>
#include <OgreTexture.h>

// Fills one of the terrain's textures from an image decoded before its
// group loads, so that the load cannot fail half-way on a bad file. The
// file is opened where the loader is made (a missing file fails the build
// at once); decode() may then run on another thread. The mipmaps, when
// asked for, are made here too: the software renderer makes them far
// slower, and compiles shaders of its own to do it the first time. Once
// the texture holds the image, the image is let go (the world texture's is
// the largest piece of memory the terrain has); a later reload opens and
// decodes the file again.
class TerrainTextureLoader : public Ogre::ManualResourceLoader
{
public:
    // Opens the file; a missing one raises an error naming the description and key.
    TerrainTextureLoader(const Ogre::String& name, const Ogre::String& describedBy, const Ogre::String& key,
                         bool mipmapped);

    void             decode();                               // the opened file, with its mipmaps
    Ogre::TexturePtr createTexture(const Ogre::String& group); // to be loaded by this
    void             loadResource(Ogre::Resource* resource) override;

    // Mean brightness, from 0 to 1: the average of the smallest mipmap.
    // Only for a mipmapped texture, between decode() and the texture's load.
    Ogre::Real       brightness() const;

private:
    static constexpr Ogre::uint32 ALL_LEVELS = ~0u;      // mipmaps down to 1 x 1

    void convertWithMipmaps(const Ogre::Image& source, Ogre::uint32 wanted);

    const Ogre::String  name;                 // the texture's file, as the description names it
    const Ogre::String  describedBy;          // the description that names it
    const Ogre::String  key;                  // the description's key that names it
    const bool          mipmapped;            // whether the texture gets mipmaps
    Ogre::DataStreamPtr file;                 // opened, until decoded
    Ogre::Image         image;                // with its mipmaps, until the texture holds it
};

#endif
