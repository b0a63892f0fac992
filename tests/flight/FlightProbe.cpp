// The flight demo for end-to-end tests: it starts without the dialog and
// writes one line per frame to standard output, so that a test driving it
// with real input can follow the ship:
//   frame <n> ship <x> <y> <z> nose <x> <y> <z> ground <y|none> jet <0|1>
#include "FlightDemoUnderTest.h"
#include "VorlanFlyCharacter.h"

#include <cstdio>

namespace
{
    class FlightLog : public Ogre::FrameListener
    {
    public:
        FlightLog(VorlanFlyCharacter* ship, Ogre::SceneManager* scene)
            : ship(ship), scene(scene), probe(scene->createRayQuery(Ogre::Ray()))
        {
        }

        ~FlightLog() override
        {
            scene->destroyQuery(probe);
        }

        bool frameEnded(const Ogre::FrameEvent&) override
        {
            const Ogre::Vector3 at = ship->mainNode->getPosition();
            const Ogre::Vector3 nose = ship->mainNode->getOrientation() * Ogre::Vector3::UNIT_Z;
            std::printf("frame %d ship %.3f %.3f %.3f nose %.5f %.5f %.5f ground %s jet %d\n", ++frames,
                        at.x, at.y, at.z, nose.x, nose.y, nose.z, groundBelow(at).c_str(),
                        ship->jetParticles->getVisible() ? 1 : 0);
            std::fflush(stdout);
            return true;
        }

    private:
        std::string groundBelow(const Ogre::Vector3& at)
        {
            probe->setRay(Ogre::Ray(Ogre::Vector3(at.x, 10000, at.z), Ogre::Vector3::NEGATIVE_UNIT_Y));
            for (const Ogre::RaySceneQueryResultEntry& hit : probe->execute())
                if (hit.worldFragment)
                    return Ogre::StringConverter::toString(hit.worldFragment->singleIntersection.y);
            return "none";
        }

        VorlanFlyCharacter*   ship;
        Ogre::SceneManager*   scene;
        Ogre::RaySceneQuery*  probe;    // made through the scene, freed by this log
        int                   frames = 0;
    };

    class ProbedFlightDemo : public FlightDemoUnderTest
    {
    public:
        ~ProbedFlightDemo() override
        {
            if (log)
            {
                root->removeFrameListener(log);
                delete log;
            }
        }

    protected:
        void createFrameListener() override
        {
            FlightDemoUnderTest::createFrameListener();
            log = new FlightLog(character, sceneManager);
            root->addFrameListener(log);
        }

    private:
        FlightLog* log = nullptr;
    };
}

int main()
{
    ProbedFlightDemo demo;
    try
    {
        demo.go();
    }
    catch (const Ogre::Exception& e)
    {
        std::fprintf(stderr, "%s\n", e.getFullDescription().c_str());
        return 1;
    }
    return 0;
}
