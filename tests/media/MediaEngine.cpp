#include "MediaEngine.h"

#include <Ogre.h>

namespace
{
    const auto engine = TestEngine::add<MediaEngine>();

    std::vector<GroupEvent> recordedEvents;
    bool                    terrainScenes = false;

    class GroupRecorder : public Ogre::ResourceGroupListener
    {
    public:
        void resourceGroupScriptingStarted(const Ogre::String& group, size_t scriptCount) override
        {
            recordedEvents.push_back({"scriptingStarted", group, scriptCount});
        }
        void scriptParseStarted(const Ogre::String& script, bool&) override
        {
            recordedEvents.push_back({"scriptStarted", script, 0});
        }
        void scriptParseEnded(const Ogre::String& script, bool) override
        {
            recordedEvents.push_back({"scriptEnded", script, 0});
        }
        void resourceGroupScriptingEnded(const Ogre::String& group) override
        {
            recordedEvents.push_back({"scriptingEnded", group, 0});
        }
        void resourceGroupLoadStarted(const Ogre::String& group, size_t resourceCount) override
        {
            recordedEvents.push_back({"loadStarted", group, resourceCount});
        }
        void resourceLoadStarted(const Ogre::ResourcePtr& resource) override
        {
            recordedEvents.push_back({"resourceStarted", resource->getName(), 0});
        }
        void resourceLoadEnded() override
        {
            recordedEvents.push_back({"resourceEnded", "", 0});
        }
        void worldGeometryStageStarted(const Ogre::String& description) override
        {
            recordedEvents.push_back({"stageStarted", description, 0});
        }
        void worldGeometryStageEnded() override
        {
            recordedEvents.push_back({"stageEnded", "", 0});
        }
        void resourceGroupLoadEnded(const Ogre::String& group) override
        {
            recordedEvents.push_back({"loadEnded", group, 0});
        }
    };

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
            Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(&recorder);
        }

        void loadResources() override
        {
            TestApplication::loadResources();
            Ogre::ResourceGroupManager::getSingleton().removeResourceGroupListener(&recorder);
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

const std::vector<GroupEvent>& MediaEngine::initialisation()
{
    return recordedEvents;
}

bool MediaEngine::hasTerrainScenes()
{
    return terrainScenes;
}
