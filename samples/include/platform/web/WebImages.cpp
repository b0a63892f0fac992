/*
 * Wraps every registered image codec so that a decoded image with 8-bit ARGB or XRGB pixels is
 * converted to ABGR order before the engine uses it. decodeImagesToRgba replaces each image codec
 * in the registry with a wrapper of the same type. The wrapper forwards every call to the codec it
 * replaced and only adds the conversion after decode. It must run after the codecs are registered
 * and before images are loaded.
 */
#include "WebParts.h"

#include <Ogre.h>
#include <OgreImageCodec.h>

#include <memory>
#include <vector>

namespace
{
    // WebGL takes no pixels in BGRA order, and the engine's OpenGL ES
    // render system hands over such images as they are: every image codec
    // gives its pixels in RGBA order instead.
    class RgbaImageCodec : public Ogre::Codec
    {
    public:
        explicit RgbaImageCodec(Ogre::Codec* decoder) : decoder(decoder) {}

        Ogre::String getType() const override { return decoder->getType(); }
        Ogre::String magicNumberToFileExt(const char* magic, size_t length) const override
        {
            return decoder->magicNumberToFileExt(magic, length);
        }
        Ogre::DataStreamPtr encode(const Ogre::Any& input) const override { return decoder->encode(input); }
        void encodeToFile(const Ogre::Any& input, const Ogre::String& fileName) const override
        {
            decoder->encodeToFile(input, fileName);
        }
        void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override
        {
            // The engine's codec fills the image first; output must hold an Ogre::Image pointer
            // for the cast below.
            decoder->decode(input, output);
            Ogre::Image& image = *Ogre::any_cast<Ogre::Image*>(output);
            const Ogre::PixelFormat format = image.getFormat();
            // Any other format is left as the codec decoded it.
            if (format != Ogre::PF_A8R8G8B8 && format != Ogre::PF_X8R8G8B8)
                return;
            Ogre::Image rgba;
            rgba.create(Ogre::PF_A8B8G8R8, image.getWidth(), image.getHeight(), image.getDepth(),
                        static_cast<Ogre::uint32>(image.getNumFaces()), image.getNumMipmaps());
            for (size_t face = 0; face < image.getNumFaces(); ++face)
            {
                // The mipmap count leaves out the full-size image, so a count of 2 means levels 0,
                // 1 and 2, hence the <=.
                for (Ogre::uint32 level = 0; level <= image.getNumMipmaps(); ++level)
                    Ogre::PixelUtil::bulkPixelConversion(image.getPixelBox(face, level),
                                                         rgba.getPixelBox(face, level));
            }
            image = rgba;
        }

    private:
        Ogre::Codec* decoder;   // the engine's codec of this type
    };
}

void webPage::decodeImagesToRgba()
{
    // Static because the registry keeps only raw pointers, so the wrappers must outlive every
    // later lookup.
    static std::vector<std::unique_ptr<RgbaImageCodec>> wrappers;
    for (const Ogre::String& type : Ogre::Codec::getExtensions())
    {
        Ogre::Codec* decoder = Ogre::Codec::getCodec(type);
        // A wrapper derives from Codec but not ImageCodec, so a second call skips the wrappers it
        // made instead of wrapping them again.
        if (!decoder || !dynamic_cast<Ogre::ImageCodec*>(decoder))
            continue;
        Ogre::Codec::unregisterCodec(decoder);
        wrappers.push_back(std::make_unique<RgbaImageCodec>(decoder));
        Ogre::Codec::registerCodec(wrappers.back().get());
    }
}
