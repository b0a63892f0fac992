#include "Generators.h"

#include "Canvas.h"
#include "Noise.h"

#include <cmath>

namespace mediagen
{

void writeJetTextures(const std::string& folder)
{
    // One soft, slightly ragged puff. The particles tint it from a white-hot
    // core to a dull exhaust and add it onto the scene, so black is clear.
    const int size = 128;
    const std::uint32_t seed = 6203;
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float ragged = 0.18f * fractalNoise(dx * 3.0f + 5.0f, dy * 3.0f + 5.0f, 3, seed);
            const float r = std::sqrt(dx * dx + dy * dy) * (1.0f + ragged);
            float falloff = clamp01(1.0f - r);
            falloff = falloff * falloff * (3.0f - 2.0f * falloff);
            const float core = std::pow(clamp01(1.0f - r * 1.8f), 2.0f);
            const float value = clamp01(0.75f * falloff + 0.35f * core);
            canvas.at(x, y) = Ogre::ColourValue(value, value, value);
        }
    canvas.saveDds(folder + "/jet_flame.dds", Canvas::Mipmaps::all);
}

}
