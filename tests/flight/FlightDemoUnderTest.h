#ifndef FLIGHT_DEMO_UNDER_TEST_H
#define FLIGHT_DEMO_UNDER_TEST_H

#include "VorlanApplication.h"

// The flight demo as it ships, except that it takes the render settings
// saved in ogre.cfg instead of showing the configuration dialog, and opens
// its members to the test.
class FlightDemoUnderTest : public VorlanApplication
{
public:
    using ExampleApplication::setup;
    using ExampleApplication::root;
    using ExampleApplication::camera;
    using ExampleApplication::sceneManager;
    using ExampleApplication::frameListener;
    using ExampleApplication::window;
    using VorlanApplication::chaseCamera;
    using VorlanApplication::character;
    using VorlanApplication::loadingBar;

protected:
    bool configure() override
    {
        if (!root->restoreConfig())
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "the run directory needs a valid ogre.cfg",
                        "FlightDemoUnderTest::configure");
        window = root->initialise(true, "OGRE Render Window");
        return true;
    }
};

#endif
