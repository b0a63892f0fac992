// The flight demo for end-to-end tests: it starts without the dialog and
// writes one line per frame to standard output, so that a test driving it
// with real input can follow the ship:
//   frame <n> ship <x> <y> <z> nose <x> <y> <z> ground <y|none> jet <0|1>
//         tape <idle|rec|replay> exact <x> <y> <z> <w> <qx> <qy> <qz> step <n>
// the ship's position and orientation to the bit (hexadecimal), then the
// steps of a replay flown so far (0 when none flies).
// Given a flight file, it replays it, as the demo does.
//   flight_probe [FLIGHT_FILE]
#include "FlightDemoUnderTest.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <cstdio>

namespace
{
    class FlightLog : public Ogre::FrameListener
    {
    public:
        FlightLog(VorlanFlyCharacter* ship, Ogre::SceneManager* scene, const FlightTape& tape)
            : ship(ship), scene(scene), tape(tape), probe(scene->createRayQuery(Ogre::Ray()))
        {
        }

        ~FlightLog() override
        {
            scene->destroyQuery(probe);
        }

        bool frameEnded(const Ogre::FrameEvent&) override
        {
            const Ogre::Vector3 at = ship->mainNode->getPosition();
            const Ogre::Quaternion turn = ship->mainNode->getOrientation();
            const Ogre::Vector3 nose = turn * Ogre::Vector3::UNIT_Z;
            std::printf("frame %d ship %.3f %.3f %.3f nose %.5f %.5f %.5f ground %s jet %d tape %s "
                        "exact %a %a %a %a %a %a %a step %zu\n",
                        ++frames, at.x, at.y, at.z, nose.x, nose.y, nose.z, groundBelow(at).c_str(),
                        ship->jetParticles->getVisible() ? 1 : 0,
                        tape.isRecording() ? "rec" : tape.isReplaying() ? "replay" : "idle", at.x, at.y, at.z,
                        turn.w, turn.x, turn.y, turn.z, tape.framesFlown());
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
        const FlightTape&     tape;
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
            log = new FlightLog(character, sceneManager, static_cast<VorlanFrameListener*>(frameListener)->tape);
            root->addFrameListener(log);
        }

    private:
        FlightLog* log = nullptr;
    };
}

int main(int argc, char** argv)
{
    ProbedFlightDemo demo;
    try
    {
        if (argc > 1)
            demo.replay(FlightFile::read(argv[1]), argv[1]);
        demo.go();
    }
    catch (const Ogre::Exception& e)
    {
        std::fprintf(stderr, "%s\n", e.getFullDescription().c_str());
        return 1;
    }
    return 0;
}
