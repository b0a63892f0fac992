#include "MediaEngine.h"

#include <Ogre.h>

namespace
{
    const auto engine = TestEngine::add<MediaEngine>();

    std::vector<GroupRecorder::Event> recordedEvents;
    bool                    terrainScenes = false;

    // The flight demo's order: the terrain scene manager (when its plug-in
    // is there, since it adds resource groups of its own), then "Bootstrap"
    // alone, then every other group under the recorder's eye.
    class DemoLikeApplication : public TestApplication
    {
    protected:
        void chooseSceneManager() override
        {
            for (const Ogre::SceneManagerMetaData* meta : root->getSceneManagerMetaData())
                terrainScenes = terrainScenes || meta->typeName == "TerrainSceneManager";
            sceneManager = createSceneManager(terrainScenes ? Ogre::ST_EXTERIOR_CLOSE : Ogre::ST_GENERIC,
                                              Ogre::BLANKSTRING);
        }

        void createResourceListener() override
        {
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("Bootstrap");
            recorder.start();
        }

        void loadResources() override
        {
            TestApplication::loadResources();
            recorder.stop();
            recordedEvents = recorder.events;
        }

    private:
        GroupRecorder recorder;
    };
}

MediaEngine::MediaEngine() : TestEngine("media") {}

std::unique_ptr<TestApplication> MediaEngine::makeApplication()
{
    auto application = std::make_unique<DemoLikeApplication>();
    application->listenerMaker = [](TestApplication&) {};
    return application;
}

const std::vector<GroupRecorder::Event>& MediaEngine::initialisation()
{
    return recordedEvents;
}

bool MediaEngine::hasTerrainScenes()
{
    return terrainScenes;
}
