// media_viewer: renders the demo's media from fixed viewpoints and writes
// PNG screenshots, for looking at them (run under a display):
//
//   media_viewer MODE OUTPUT_FOLDER
//
// MODE is one of
//   sky       the sky box from the origin: each face, edges and corners
//   ship      the ship from the chase position and from around it
//   jet       the jet at its three speed factors, the ship flying as each key moves it
//   overlays  the loading screen half way and the frame statistics
//   terrain   the ship over the terrain from the chase position (needs the
//             terrain scene manager plug-in)
//
// Particles are stepped with a fixed frame time, so the pictures repeat.

#include "FlightTuning.h"
#include "TestApplication.h"
#include "TestWorkspace.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace
{
    using Ogre::Degree;
    using Ogre::Vector3;

    using namespace FlightTuning;

    const Ogre::Real frameTime = 1.0f / 30.0f;

    class ViewerApplication : public TestApplication
    {
    public:
        bool withTerrain = false;

    protected:
        void chooseSceneManager() override
        {
            sceneManager = createSceneManager(withTerrain ? Ogre::ST_EXTERIOR_CLOSE : Ogre::ST_GENERIC,
                                              Ogre::BLANKSTRING);
        }
    };

    struct Viewer
    {
        ViewerApplication& app;
        std::string        folder;

        void shot(const std::string& name)
        {
            app.renderFrames(1);
            const std::string path = folder + "/" + name + ".png";
            app.window->writeContentsToFile(path);
            std::cout << path << "\n";
        }

        void look(const Vector3& from, const Vector3& at)
        {
            app.camera->setPosition(from);
            app.camera->lookAt(at);
        }

        // The demo's scene without the terrain: light, ambient light, sky.
        void standardScene()
        {
            Ogre::SceneManager* scene = app.sceneManager;
            Ogre::Light* lamp = scene->createLight("Lamp");
            lamp->setType(Ogre::Light::LT_POINT);
            lamp->setDiffuseColour(lampDiffuse);
            lamp->setSpecularColour(lampSpecular);
            lamp->setPosition(lampPosition);
            scene->setAmbientLight(ambientLight);
            scene->setSkyBox(true, "Examples/MorningSkyBox", skyDistance, true, Ogre::Quaternion::IDENTITY,
                             Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        }

        Ogre::SceneNode* addShip(Ogre::ParticleSystem** jet = nullptr)
        {
            Ogre::SceneNode* ship = app.sceneManager->getRootSceneNode()->createChildSceneNode("Ship", shipStart);
            ship->attachObject(app.sceneManager->createEntity("Ship", "VLN-002.mesh"));
            if (jet)
            {
                *jet = app.sceneManager->createParticleSystem("jetEngine", "JetEngineB");
                ship->createChildSceneNode("Jet", jetOffset)->attachObject(*jet);
            }
            return ship;
        }

        void chase(Ogre::SceneNode* ship)
        {
            look(ship->convertLocalToWorldPosition(cameraOffset), ship->convertLocalToWorldPosition(sightOffset));
        }

        // Flies the ship along its own axes for `seconds`, the camera in
        // the chase position, stepping the particles with a fixed frame time.
        void fly(Ogre::SceneNode* ship, const Vector3& velocity, Ogre::Real seconds)
        {
            for (Ogre::Real t = 0; t < seconds; t += frameTime)
            {
                ship->translate(velocity * frameTime, Ogre::Node::TS_LOCAL);
                chase(ship);
                app.root->renderOneFrame(frameTime);
            }
        }

        void sky()
        {
            standardScene();
            app.camera->setFOVy(Degree(90));
            app.camera->setAspectRatio(1.0f);
            const struct { const char* name; Vector3 direction; } views[] = {
                {"sky_pos_z", Vector3::UNIT_Z}, {"sky_neg_z", Vector3::NEGATIVE_UNIT_Z},
                {"sky_pos_x", Vector3::UNIT_X}, {"sky_neg_x", Vector3::NEGATIVE_UNIT_X},
                {"sky_up", Vector3(0.001f, 1, 0.001f)}, {"sky_down", Vector3(0.001f, -1, 0.001f)},
                {"sky_edge_px_pz", Vector3(1, 0, 1)}, {"sky_edge_nx_nz", Vector3(-1, 0, -1)},
                {"sky_edge_px_nz", Vector3(1, 0, -1)}, {"sky_edge_nx_pz", Vector3(-1, 0, 1)},
                {"sky_edge_up_pz", Vector3(0, 1, 1)}, {"sky_edge_up_px", Vector3(1, 1, 0)},
                {"sky_edge_up_nz", Vector3(0, 1, -1)}, {"sky_edge_up_nx", Vector3(-1, 1, 0)},
                {"sky_corner_up", Vector3(1, 1, 1)}, {"sky_corner_down", Vector3(-1, -1, 1)},
            };
            for (const auto& view : views)
            {
                look(Vector3::ZERO, view.direction);
                shot(view.name);
            }
        }

        void ship()
        {
            standardScene();
            Ogre::SceneNode* ship = addShip();
            chase(ship);
            shot("ship_chase");
            const struct { const char* name; Vector3 offset; } views[] = {
                {"ship_left", Vector3(40, 4, 2)}, {"ship_right", Vector3(-40, 4, 2)},
                {"ship_front", Vector3(8, 8, 45)}, {"ship_rear_quarter", Vector3(-25, 14, -30)},
                {"ship_top", Vector3(0.1f, 48, 0)}, {"ship_below", Vector3(12, -25, 20)},
            };
            for (const auto& view : views)
            {
                look(shipStart + view.offset, shipStart + Vector3(0, 0, 2));
                shot(view.name);
            }
        }

        void jet()
        {
            standardScene();
            Ogre::ParticleSystem* jet = nullptr;
            Ogre::SceneNode* ship = addShip(&jet);
            // Each key's velocity and speed factor, as the flight controls set them.
            const struct { const char* name; Vector3 velocity; Ogre::Real speedFactor; } keys[] = {
                {"jet_still", Vector3::ZERO, jetAtRest},
                {"jet_w", Vector3(0, 0, forwardSpeed), jetForward},
                {"jet_a", Vector3(sideSpeed(forwardSpeed), 0, 0), jetSideways},
                {"jet_s", Vector3(0, 0, -sideSpeed(forwardSpeed)), jetBackward},
                {"jet_q", Vector3(0, climbSpeed(forwardSpeed), 0), jetVertical},
            };
            for (const auto& key : keys)
            {
                ship->setPosition(shipStart);
                jet->clear();
                jet->setSpeedFactor(key.speedFactor);
                fly(ship, key.velocity, 1.5f);
                shot(key.name);
            }
            // Close up from behind, still.
            ship->setPosition(shipStart);
            jet->clear();
            jet->setSpeedFactor(jetAtRest);
            fly(ship, Vector3::ZERO, 1.0f);
            look(shipStart + Vector3(-12, 8, -40), shipStart + Vector3(0, 0, -12));
            shot("jet_close");
        }

        void overlays()
        {
            Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();

            // The loading screen as the demo shows it: over the still empty
            // viewport, half way through.
            Ogre::Overlay* loading = overlays.getByName("Core/LoadOverlay");
            Ogre::OverlayElement* bar = overlays.getOverlayElement("Core/LoadPanel/Bar");
            overlays.getOverlayElement("Core/LoadPanel/Bar/Progress")->setWidth(bar->getWidth() / 2);
            overlays.getOverlayElement("Core/LoadPanel/Description")->setCaption("Parsing scripts...");
            overlays.getOverlayElement("Core/LoadPanel/Comment")->setCaption("vorlan.material");
            loading->show();
            // Text set just before a frame shows only from the next one.
            app.renderFrames(1);
            shot("loading_screen");
            loading->hide();

            standardScene();
            const struct { const char* element; const char* caption; } stats[] = {
                {"Core/CurrFps", "Current FPS: 58.8235"}, {"Core/AverageFps", "Average FPS: 57.1429"},
                {"Core/BestFps", "Best FPS: 62.5 12 ms"}, {"Core/WorstFps", "Worst FPS: 40 25 ms"},
                {"Core/NumTris", "Triangle Count: 8412"}, {"Core/NumBatches", "Batch Count: 17"},
                {"Core/DebugText", "P: 0 60 -75 O: 0 0 0 1"},
            };
            for (const auto& line : stats)
                overlays.getOverlayElement(line.element)->setCaption(line.caption);
            overlays.getByName("Core/DebugOverlay")->show();
            look(Vector3(0, 5, 0), Vector3(0, 60, 100));  // the bright sky behind the statistics
            app.renderFrames(1);
            shot("statistics");
        }

        void terrain()
        {
            standardScene();
            app.sceneManager->setWorldGeometry("terrain.cfg");
            Ogre::ParticleSystem* jet = nullptr;
            Ogre::SceneNode* ship = addShip(&jet);
            jet->setSpeedFactor(jetForward);
            // A short run forward with the jet on, as after pressing W.
            fly(ship, Vector3(0, 0, forwardSpeed), 0.6f);
            shot("ship_over_terrain");
            // The jet at the other keys' speed factors, sideways and backwards.
            const struct { const char* name; Vector3 velocity; Ogre::Real speedFactor; } keys[] = {
                {"terrain_jet_a", Vector3(sideSpeed(forwardSpeed), 0, 0), jetSideways},
                {"terrain_jet_s", Vector3(0, 0, -sideSpeed(forwardSpeed)), jetBackward},
            };
            for (const auto& key : keys)
            {
                ship->setPosition(shipStart);
                jet->clear();
                jet->setSpeedFactor(key.speedFactor);
                fly(ship, key.velocity, 0.6f);
                shot(key.name);
            }
            const struct { const char* name; Vector3 from; Vector3 at; } views[] = {
                {"terrain_overview", Vector3(0, 1400, -2600), Vector3(0, 0, 0)},
                {"terrain_valley", Vector3(0, 60, -400), Vector3(0, 40, 600)},
                {"terrain_mountains", Vector3(0, 300, 0), Vector3(-1500, 300, 1200)},
                {"terrain_from_above", Vector3(0, 6000, 1), Vector3(0, 0, 0)},
            };
            for (const auto& view : views)
            {
                look(view.from, view.at);
                shot(view.name);
            }
        }
    };
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: media_viewer sky|ship|jet|overlays|terrain OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string folder = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(folder);

    TestWorkspace workspace("media-viewer-" + mode);
    ViewerApplication app;
    app.withTerrain = mode == "terrain";
    app.listenerMaker = [](TestApplication&) {};
    Viewer viewer{app, folder};
    const std::map<std::string, std::function<void()>> modes = {
        {"sky", [&] { viewer.sky(); }},
        {"ship", [&] { viewer.ship(); }},
        {"jet", [&] { viewer.jet(); }},
        {"overlays", [&] { viewer.overlays(); }},
        {"terrain", [&] { viewer.terrain(); }},
    };
    const auto chosen = modes.find(mode);
    if (chosen == modes.end())
    {
        std::cerr << "media_viewer: unknown mode " << mode << "\n";
        return 2;
    }
    try
    {
        app.sceneBuilder = [&](TestApplication&) { chosen->second(); };
        app.setup();
    }
    catch (const Ogre::Exception& e)
    {
        std::cerr << "media_viewer: " << e.getFullDescription() << "\n";
        return 1;
    }
    return 0;
}
