#ifndef TEST_APPLICATION_H
#define TEST_APPLICATION_H

#include "ExampleApplication.h"
#include "SavedSettings.h"

#include <functional>

// The framework's shell for tests, on the saved render settings, with the
// scene and the frame listener given by the test.
class TestApplication : public FromSavedSettings<ExampleApplication>
{
public:
    std::function<void(TestApplication&)> sceneBuilder;  // the scene; empty leaves it blank
    std::function<void(TestApplication&)> listenerMaker; // replaces createFrameListener when set

    // Renders frames until `count` have been drawn or a listener ends the loop.
    void renderFrames(int count);

protected:
    void createScene() override;
    void createFrameListener() override;
};

#endif
