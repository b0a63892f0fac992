/*
 * Runs tests from a saved ogre.cfg instead of the dialog: a failing restoreConfig throws, and the
 * scene and frame listener come from the test's callbacks when these are set.
 */
#include "TestApplication.h"

#include <stdexcept>

bool TestApplication::configure()
{
    if (!root->restoreConfig())
        throw std::runtime_error("tests need a valid ogre.cfg in the run directory");
    window = root->initialise(true, "OGRE Render Window");
    return true;
}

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
