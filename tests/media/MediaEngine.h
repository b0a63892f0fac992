#ifndef MEDIA_ENGINE_H
#define MEDIA_ENGINE_H

#include "TestEngine.h"

#include <string>
#include <vector>

// One resource-group notification, as a loading screen would see it.
struct GroupEvent
{
    std::string kind;    // callback name, e.g. "scriptingStarted"
    std::string name;    // group, script or stage name; empty when the callback has none
    size_t      count;   // scripts or resources announced; 0 for other callbacks
};

// The demo's media in a real engine: one application for the whole test
// program, set up the way the flight demo sets up, on the media of the run
// directory. The group "Bootstrap" is initialised on its own first, and a
// recorder then follows the initialisation of all the other groups, as the
// loading bar does.
class MediaEngine : public TestEngine
{
public:
    MediaEngine();

    static const std::vector<GroupEvent>& initialisation();  // what the recorder saw
    static bool                          hasTerrainScenes();  // the terrain plug-in is loaded

protected:
    std::unique_ptr<TestApplication> makeApplication() override;
};

#endif
