/*
 * Hands the scene and frame-listener steps to the test's callbacks, and drives rendering frame by
 * frame.
 */
#include "TestApplication.h"

void TestApplication::createScene()
{
    if (sceneBuilder)
        sceneBuilder(*this);
}

void TestApplication::createFrameListener()
{
    if (listenerMaker)
        listenerMaker(*this);
    else
        ExampleApplication::createFrameListener();
}

void TestApplication::renderFrames(int count)
{
    for (int i = 0; i < count; ++i)
        if (!root->renderOneFrame())
            return;
}
