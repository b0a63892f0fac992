#include "WebParts.h"

#include <Bites/OgreSGTechniqueResolverListener.h>
#include <Ogre.h>
#include <RTShaderSystem/OgreShaderGenerator.h>

#include <memory>
#include <set>

namespace
{
    // Tells the shader generator about every scene manager before a frame
    // is drawn with it (the loading bar's frames included).
    // A scene manager destroyed before the generator leaves it first: the
    // generator would stop listening to it at its own end.
    class SceneManagersForShaders : public Ogre::RenderTargetListener, public Ogre::SceneManager::Listener
    {
    public:
        void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override
        {
            Ogre::RTShader::ShaderGenerator& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
            for (const auto& entry : Ogre::Root::getSingleton().getSceneManagers())
            {
                if (known.insert(entry.second).second)
                {
                    generator.addSceneManager(entry.second);
                    entry.second->addListener(this);
                }
            }
        }

        ~SceneManagersForShaders() override
        {
            for (Ogre::SceneManager* sceneManager : known)
                sceneManager->removeListener(this);
        }

        void sceneManagerDestroyed(Ogre::SceneManager* sceneManager) override
        {
            known.erase(sceneManager);
            if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr())
                generator->removeSceneManager(sceneManager);
        }

    private:
        std::set<Ogre::SceneManager*> known;
    };

    // What connects the shader generator to the materials and the scene
    // managers while a window is connected.
    struct ShaderListeners
    {
        explicit ShaderListeners(Ogre::RTShader::ShaderGenerator* generator) : resolver(generator) {}

        OgreBites::SGTechniqueResolverListener  resolver;
        SceneManagersForShaders                 sceneManagers;
    };
    std::unique_ptr<ShaderListeners>& shaderListeners()
    {
        static std::unique_ptr<ShaderListeners> listeners;
        return listeners;
    }
}

void webPage::startShaderGenerator(Ogre::RenderWindow* window)
{
    if (!Ogre::RTShader::ShaderGenerator::initialize())
        OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "The shader generator cannot start",
                    "windowSystem::connectWindowEvents");
    shaderListeners() = std::make_unique<ShaderListeners>(Ogre::RTShader::ShaderGenerator::getSingletonPtr());
    Ogre::MaterialManager::getSingleton().addListener(&shaderListeners()->resolver);
    window->addListener(&shaderListeners()->sceneManagers);
}

// The generator's programs hang on the materials' passes: they go with it.
void webPage::stopShaderGenerator(Ogre::RenderWindow* window)
{
    if (!shaderListeners())
        return;
    window->removeListener(&shaderListeners()->sceneManagers);
    Ogre::MaterialManager::getSingleton().removeListener(&shaderListeners()->resolver);
    shaderListeners().reset();
    Ogre::RTShader::ShaderGenerator::destroy();
}
