#ifndef FLIGHT_DEMO_UNDER_TEST_H
#define FLIGHT_DEMO_UNDER_TEST_H

#include "SavedSettings.h"
#include "VorlanApplication.h"

// The flight demo as it ships, except that it takes the render settings
// saved in ogre.cfg instead of showing the configuration dialog, and opens
// its members to the test.
class FlightDemoUnderTest : public FromSavedSettings<VorlanApplication>
{
public:
    using VorlanApplication::chaseCamera;
    using VorlanApplication::character;
    using VorlanApplication::loadingBar;
};

#endif
