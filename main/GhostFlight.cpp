#include "GhostFlight.h"

#include "GuardedScripts.h"

#include "FlightControls.h"
#include "FlightTuning.h"
#include "JetEffect.h"
#include "VorlanFlyCharacter.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <cmath>

using Event = FlightRecording::Event;

namespace
{
    const char* const GHOST_STATUS_CAPTION = "Vorlan/Hud/Ghost";

    // The ghost's two ships and their jets, named apart from the user's.
    const char* const SHOWN_SHIP = "Vorlan_ghost";
    const char* const SHOWN_JET = "jetEngine_ghost";
    const char* const PATH_SHIP = "Vorlan_ghost_path";
    const char* const PATH_JET = "jetEngine_ghost_path";

    // The translucent materials take the place of the ship's own: "Vorlan/Hull"
    // is drawn with "Vorlan/Ghost/Hull", and so on.
    const Ogre::String SHIP_MATERIALS = "Vorlan/";
    const Ogre::String GHOST_MATERIALS = "Vorlan/Ghost/";
    const char* const MATERIAL_SCRIPT = "media/ship/vorlan.material";

    // Steps flown ahead of the wall clock each frame: a minute of a flight
    // recorded at 60 frames a second is known in a second of frames, and an
    // hour's recording costs no frame more than these steps.
    const int STEPS_AHEAD_A_FRAME = 64;

    void logGhostLine(const Ogre::String& line)
    {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage(line);
    }
}

GhostFlight::GhostFlight()
    : scene(nullptr),
      pathShip(nullptr),
      shownShip(nullptr),
      nextFrame(0),
      nextEvent(0),
      flownTime(0),
      wallClock(0),
      lastDistance(0),
      ahead(false),
      pad(nullptr),
      keysVelocity(Ogre::Vector3::ZERO),
      mouseDelta(Ogre::Vector2::ZERO),
      statusLine(GHOST_STATUS_CAPTION)
{
}

GhostFlight::~GhostFlight()
{
    stop();
}

void GhostFlight::start(FlightRecording recorded, const Ogre::String& fileName, Ogre::SceneManager* sceneManager,
                        const Ogre::String& terrain)
{
    stop();
    FlightFile::warnIfOtherTerrain(recorded, fileName, terrain);
    flight = std::move(recorded);
    file = fileName;
    scene = sceneManager;
    const FlightSnapshot& begin = flight.start;

    // The hidden ship starts where the recording began, with its controls
    // as they were, as a replay restores them. Nothing of it is drawn.
    pathShip = new VorlanFlyCharacter(PATH_SHIP, scene, begin.shipPosition, PATH_JET);
    pathShip->mainNode->setPosition(begin.shipPosition);
    pathShip->mainNode->setOrientation(begin.shipOrientation);
    pathShip->mainNode->detachAllObjects();
    pathShip->jetNode->detachAllObjects();
    keysVelocity = begin.velocity;
    mouseDelta = begin.mouseDelta;
    FlightControls::restore(begin, pad, pathShip->jetParticles);
    nextFrame = nextEvent = 0;
    flownTime = wallClock = 0;
    path.assign(1, Pose{0, pathShip->mainNode->getPosition(), pathShip->mainNode->getOrientation(),
                        begin.jetVisible, begin.jetSpeed});

    // The ship the user sees: the same ship, see-through, its jet hidden
    // until the recording shows it.
    shownShip = new VorlanFlyCharacter(SHOWN_SHIP, scene, begin.shipPosition, SHOWN_JET);
    shownShip->entity->setCastShadows(false);
    shownShip->jetParticles->setCastShadows(false);
    for (Ogre::SubEntity* part : shownShip->entity->getSubEntities())
    {
        const Ogre::String own = part->getMaterialName();
        const bool ours = own.compare(0, SHIP_MATERIALS.size(), SHIP_MATERIALS) == 0;
        const Ogre::String ghostly = GHOST_MATERIALS + (ours ? own.substr(SHIP_MATERIALS.size()) : own);
        GuardedScripts::requireDefined(GuardedScripts::Defined::MATERIAL, ghostly, MATERIAL_SCRIPT);
        part->setMaterialName(ghostly);
    }
    show(path.front());

    logGhostLine("Ghost: racing " + file + ", " + std::to_string(flight.frames.size()) + " frames recorded by version " +
            flight.program);
}

void GhostFlight::stop()
{
    if (!scene)
        return;
    // The ships leave their jets in the scene (the user's keeps its name
    // for good); the ghost's go with them.
    for (VorlanFlyCharacter* ship : {pathShip, shownShip})
    {
        if (!ship)
            continue;
        Ogre::ParticleSystem* jet = ship->jetParticles;
        delete ship;
        scene->destroyParticleSystem(jet);
    }
    pathShip = shownShip = nullptr;
    scene = nullptr;
    flight = FlightRecording();
    path.clear();
    logGhostLine("Ghost: gone");
    file.clear();
    statusLine.show("");
}

bool GhostFlight::isFlying() const
{
    return scene != nullptr;
}

void GhostFlight::update(Ogre::Real seconds, const Ogre::Vector3& user)
{
    if (!scene)
        return;
    wallClock += seconds;
    show(poseAt(wallClock));
    for (int i = 0; i < STEPS_AHEAD_A_FRAME && flyNextStep(); ++i)
    {
    }
    lastDistance = shownShip->mainNode->getPosition().distance(user);
    ahead = userIsAhead(user);
    statusLine.show(statusOf(lastDistance, ahead));
}

GhostFlight::Pose GhostFlight::poseAt(Ogre::Real time)
{
    if (path.empty())
        return Pose{time, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, false, FlightTuning::jetAtRest};
    // The steps up to the first one beyond `time`.
    while (path.back().time <= time && flyNextStep())
    {
    }
    // The last step at `time` or before, and the one after it.
    const auto after = std::upper_bound(path.begin(), path.end(), time,
                                        [](Ogre::Real t, const Pose& pose) { return t < pose.time; });
    if (after == path.begin())
        return path.front();
    const Pose& before = *(after - 1);
    if (after == path.end() || before.time == time)
        return before;

    const Ogre::Real share = (time - before.time) / (after->time - before.time);
    Pose between = before;
    between.time = time;
    between.position = before.position + (after->position - before.position) * share;
    between.orientation = Ogre::Quaternion::nlerp(share, before.orientation, after->orientation, true);
    return between;
}

// One recorded step, as the flight controls take it in a replay: the
// step's events, then the flight step with the controls they leave.
bool GhostFlight::flyNextStep()
{
    if (!scene || nextFrame == flight.frames.size())
        return false;
    const FlightRecording::Frame& now = flight.frames[nextFrame++];
    for (; nextEvent < now.eventsEnd; ++nextEvent)
        feed(flight.events[nextEvent]);

    const Ogre::Real seconds = now.seconds;
    pad.read(FlightTuning::forwardSpeed, pathShip->jetParticles);
    pathShip->fly(FlightControls::velocity(keysVelocity, pad), FlightControls::turn(mouseDelta, pad, seconds), seconds);
    mouseDelta = Ogre::Vector2::ZERO;

    flownTime += seconds;
    path.push_back(Pose{flownTime, pathShip->mainNode->getPosition(), pathShip->mainNode->getOrientation(),
                        pathShip->jetParticles->getVisible(), pathShip->jetParticles->getSpeedFactor()});
    return true;
}

void GhostFlight::feed(const Event& event)
{
    // Only what flies: the keys of the program and of watching a flight,
    // the display's and the sound's keys and the mouse's buttons move no ship.
    FlightControls::FlightKey key;
    OIS::MouseState mouse;
    OIS::JoyStickState padState;
    switch (event.kind)
    {
    case Event::KEY_DOWN:
        if (FlightControls::flightKey(static_cast<OIS::KeyCode>(event.code), FlightTuning::forwardSpeed, key))
        {
            keysVelocity += key.step;
            JetEffect::show(pathShip->jetParticles, key.jetSpeedFactor);
        }
        break;
    case Event::KEY_UP:
        if (FlightControls::flightKey(static_cast<OIS::KeyCode>(event.code), FlightTuning::forwardSpeed, key))
        {
            keysVelocity -= key.step;
            JetEffect::hide(pathShip->jetParticles);
        }
        break;
    case Event::MOUSE_MOVE:
        mouse.X.rel = event.x;
        mouse.Y.rel = event.y;
        mouse.buttons = event.buttons;
        if (FlightControls::steers(mouse))
            mouseDelta = Ogre::Vector2(Ogre::Real(event.x), Ogre::Real(event.y));
        break;
    case Event::MOUSE_DOWN:
    case Event::MOUSE_UP:
        break;
    case Event::PAD_AXIS:
        padState.mAxes.resize(event.code + 1);
        padState.mAxes[event.code].abs = event.x;
        pad.axisMoved(OIS::JoyStickEvent(nullptr, padState), event.code);
        break;
    case Event::PAD_DOWN:
        pad.buttonPressed(OIS::JoyStickEvent(nullptr, padState), event.code);
        break;
    case Event::PAD_UP:
        pad.buttonReleased(OIS::JoyStickEvent(nullptr, padState), event.code);
        break;
    }
}

void GhostFlight::show(const Pose& pose)
{
    Ogre::SceneNode* node = shownShip->mainNode;
    node->setPosition(pose.position);
    node->setOrientation(pose.orientation);
    Ogre::ParticleSystem* jet = shownShip->jetParticles;
    if (pose.jetVisible == jet->getVisible() && (!pose.jetVisible || pose.jetSpeed == jet->getSpeedFactor()))
        return;
    if (pose.jetVisible)
        JetEffect::show(jet, pose.jetSpeed);
    else
        JetEffect::hide(jet);
}

// The user is ahead when the point of the ghost's path nearest to the
// user's ship is one the ghost has still to reach.
bool GhostFlight::userIsAhead(const Ogre::Vector3& user) const
{
    auto nearest = path.begin();
    Ogre::Real nearestSquared = nearest->position.squaredDistance(user);
    for (auto pose = path.begin() + 1; pose != path.end(); ++pose)
    {
        const Ogre::Real squared = pose->position.squaredDistance(user);
        if (squared < nearestSquared)
        {
            nearestSquared = squared;
            nearest = pose;
        }
    }
    return nearest->time > wallClock;
}

Ogre::String GhostFlight::statusOf(Ogre::Real distance, bool userAhead)
{
    return "Ghost " + std::to_string(std::lround(distance)) + " away, you are " + (userAhead ? "ahead" : "behind");
}

Ogre::Real GhostFlight::clock() const
{
    return wallClock;
}

Ogre::Real GhostFlight::distance() const
{
    return lastDistance;
}

bool GhostFlight::userAhead() const
{
    return ahead;
}

const Ogre::String& GhostFlight::status() const
{
    return statusLine.text();
}

const Ogre::String& GhostFlight::fileName() const
{
    return file;
}

VorlanFlyCharacter* GhostFlight::ship() const
{
    return shownShip;
}
