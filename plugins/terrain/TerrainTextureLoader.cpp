/*
 * Supplies one terrain texture as a manual loader, from an image decoded and converted to RGBA
 * with its mipmaps ahead of the load. The constructor opens the file, decode converts it and drops
 * the stream, createTexture makes a texture that this loader fills, and loadResource uploads the
 * image and frees it. A later reload finds no image and opens and decodes the file again.
 */
#include "TerrainTextureLoader.h"

#include "TerrainDescription.h"

#include <OgreTextureManager.h>

#include <algorithm>

TerrainTextureLoader::TerrainTextureLoader(const Ogre::String& name, const Ogre::String& describedBy,
                                           const Ogre::String& key, bool mipmapped)
    : name(name), describedBy(describedBy), key(key), mipmapped(mipmapped),
      file(openTerrainFile(name, describedBy, key))
{
}

void TerrainTextureLoader::decode()
{
    const Ogre::Image decoded = decodeTerrainImage(file, describedBy, key);
    // The stream is released once decoded; loadResource reopens it when it needs it.
    file.reset();
    convertWithMipmaps(decoded, mipmapped ? ALL_LEVELS : 0);
}

Ogre::TexturePtr TerrainTextureLoader::createTexture(const Ogre::String& group)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().create(name, group, true, this);
    texture->setUsage(Ogre::TU_STATIC_WRITE_ONLY);
    texture->setNumMipmaps(image.getNumMipmaps());
    return texture;
}

void TerrainTextureLoader::loadResource(Ogre::Resource* resource)
{
    // Only on a reload, after an earlier load freed the image.
    if (!image.getData())
    {
        file = openTerrainFile(name, describedBy, key);
        decode();
    }
    Ogre::ConstImagePtrList images{&image};
    static_cast<Ogre::Texture*>(resource)->_loadImages(images);
    image.freeMemory();
}

Ogre::Real TerrainTextureLoader::brightness() const
{
    // The level past the last mipmap index is the 1 x 1 level, whose one pixel averages the image;
    // Rec. 601 luma weights.
    const Ogre::ColourValue c = image.getPixelBox(0, image.getNumMipmaps()).getColourAt(0, 0, 0);
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Into `image` itself: the engine's images copy all their pixels on assignment.
void TerrainTextureLoader::convertWithMipmaps(const Ogre::Image& source, Ogre::uint32 wanted)
{
    const Ogre::uint32 width = source.getWidth(), height = source.getHeight();
    Ogre::uint32 levels = 0;
    // Stops when the larger edge reaches 1: 256 x 64 gives 8 levels, since 256 >> 8 is 1; wanted 0
    // gives none.
    while (levels < wanted && std::max(width >> levels, height >> levels) > 1)
        ++levels;
    // RGBA, the order every renderer takes (WebGL takes no BGRA).
    image.create(Ogre::PF_BYTE_RGBA, width, height, 1, 1, levels);
    Ogre::PixelUtil::bulkPixelConversion(source.getPixelBox(), image.getPixelBox(0, 0));
    // Each level is scaled down from the one before it, not from the full image.
    for (Ogre::uint32 level = 1; level <= levels; ++level)
        Ogre::Image::scale(image.getPixelBox(0, level - 1), image.getPixelBox(0, level));
}
