#ifndef MEDIA_ENGINE_H
#define MEDIA_ENGINE_H

#include "GroupRecorder.h"
#include "TestEngine.h"

#include <string>
#include <vector>

// The demo's media in a real engine: one application for the whole test
// program, set up the way the flight demo sets up, on the media of the run
// directory. The group "Bootstrap" is initialised on its own first, and a
// recorder then follows the initialisation of all the other groups, as the
// loading bar does.
class MediaEngine : public TestEngine
{
public:
    MediaEngine();

    static const std::vector<GroupRecorder::Event>& initialisation();  // what the recorder saw
    static bool                          hasTerrainScenes();  // the terrain plug-in is loaded

protected:
    std::unique_ptr<TestApplication> makeApplication() override;
};

#endif
