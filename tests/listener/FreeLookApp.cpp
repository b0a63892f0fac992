// A program that keeps the framework's default frame listener: a free-look
// camera over a small coloured scene, with the statistics overlay. When the
// render loop ends it prints where the camera is and how it is turned.

#include "TestApplication.h"

#include <OIS.h>

#include <iostream>

namespace
{
    // Appends four coloured vertices and one quad over them. The indices start from the vertex
    // count before the call, so each quad refers only to its own corners: for the third quad,
    // first is 8 and the quad uses 8, 9, 10 and 11.
    void addQuad(Ogre::ManualObject& object, const Ogre::Vector3 (&corners)[4], const Ogre::ColourValue& colour)
    {
        const Ogre::uint32 first = Ogre::uint32(object.getCurrentVertexCount());
        for (const Ogre::Vector3& corner : corners)
        {
            object.position(corner);
            object.colour(colour);
        }
        object.quad(first, first + 1, first + 2, first + 3);
    }

    // A chequered floor below the camera and a row of coloured walls ahead.
    void buildScene(TestApplication& app)
    {
        Ogre::ManualObject* scene = app.sceneManager->createManualObject("FreeLookScene");
        // The floor and the walls all go into this one triangle-list section under a single
        // material.
        scene->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const float tile = 100, floorY = -60;
        // Twenty by twenty tiles of 100 units cover x and z from -1000 to 1000, all at height -60.
        for (int i = -10; i < 10; ++i)
        {
            for (int j = -10; j < 10; ++j)
            {
                const float x = i * tile, z = j * tile;
                // For a negative odd sum, (i + j) % 2 is -1, which still counts as true, so the
                // chequer keeps alternating across zero. For example, i = -1 and j = 0 gives the
                // green tile.
                const Ogre::ColourValue colour = (i + j) % 2 ? Ogre::ColourValue(0.2f, 0.6f, 0.3f)
                                                             : Ogre::ColourValue(0.8f, 0.8f, 0.7f);
                addQuad(*scene, {{x, floorY, z + tile}, {x + tile, floorY, z + tile},
                                 {x + tile, floorY, z}, {x, floorY, z}}, colour);
            }
        }
        const Ogre::ColourValue wallColours[] = {Ogre::ColourValue(0.9f, 0.2f, 0.2f), Ogre::ColourValue(0.2f, 0.3f, 0.9f),
                                                 Ogre::ColourValue(0.9f, 0.8f, 0.1f)};
        for (int k = 0; k < 3; ++k)
        {
            // The three walls start at x -250, -50 and 150. Each is 100 wide and 150 high, stands
            // on the floor and lies in the plane z = -200.
            const float x = -250 + k * 200.0f;
            addQuad(*scene, {{x, floorY, -200}, {x + 100, floorY, -200},
                             {x + 100, floorY + 150, -200}, {x, floorY + 150, -200}}, wallColours[k]);
        }
        scene->end();
        app.sceneManager->getRootSceneNode()->attachObject(scene);
    }
}

int main()
{
    TestApplication app;
    app.sceneBuilder = buildScene;
    try
    {
        app.go();
    }
    catch (const Ogre::Exception& e)
    {
        std::cerr << e.getFullDescription() << std::endl;
        // Every failure kind ends with exit code 2 and no camera report, which the end-to-end test
        // reads as a failure because it expects 0.
        return 2;
    }
    catch (const OIS::Exception& e)
    {
        std::cerr << e.eText << std::endl;
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
        return 2;
    }
    // The end-to-end test reads these two lines with the pattern "camera position %f %f %f\ncamera
    // yaw %f", so their wording and order must stay as they are.
    std::cout << "camera position " << Ogre::StringConverter::toString(app.camera->getPosition()) << "\n"
              << "camera yaw " << app.camera->getOrientation().getYaw().valueDegrees() << std::endl;
    return 0;
}
