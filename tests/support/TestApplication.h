#ifndef TEST_APPLICATION_H
#define TEST_APPLICATION_H

#include "ExampleApplication.h"

#include <functional>

// An application for tests: it takes the render-system settings saved in
// ogre.cfg instead of showing the configuration dialog, and opens its
// members and steps to the test.
class TestApplication : public ExampleApplication
{
public:
    using ExampleApplication::setup;
    using ExampleApplication::root;
    using ExampleApplication::camera;
    using ExampleApplication::sceneManager;
    using ExampleApplication::frameListener;
    using ExampleApplication::window;

    std::function<void(TestApplication&)> sceneBuilder;  // the scene; empty leaves it blank
    std::function<void(TestApplication&)> listenerMaker; // replaces createFrameListener when set

    // Renders frames until `count` have been drawn or a listener ends the loop.
    void renderFrames(int count);

protected:
    bool configure() override;
    void createScene() override;
    void createFrameListener() override;
};

#endif
