#include "Generators.h"

#include "Canvas.h"

namespace mediagen
{

void writePlainTexture(const std::string& folder)
{
    // For panels coloured by their texture stage alone. A stage without a
    // texture would make the engine build a stand-in texture, mipmaps and
    // all, the first time it is drawn.
    Canvas(1, 1, Ogre::ColourValue::White).save(folder + "/white.png");
}

}
