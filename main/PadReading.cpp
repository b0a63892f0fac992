#include "PadReading.h"

#include "CockpitOutputs.h"
#include "FlightTuning.h"
#include "JetEffect.h"
#include "Platform.h"

#include <OgreLogManager.h>
#include <OgreMath.h>

#include <cmath>
#include <exception>

using namespace FlightTuning;

namespace
{
    // A stick's deflection as a share of full, -1 to 1, with the dead zone
    // around the middle taken out so that the share still reaches 1.
    Ogre::Real deflection(int raw)
    {
        const Ogre::Real share = Ogre::Math::Clamp<Ogre::Real>(Ogre::Real(raw) / OIS::JoyStick::MAX_AXIS, -1, 1);
        const Ogre::Real beyond = std::fabs(share) - PadLayouts::deadZone;
        if (beyond <= 0)
            return 0;
        return (share < 0 ? -beyond : beyond) / (1 - PadLayouts::deadZone);
    }
}

PadReading::PadReading(CockpitOutputs* cockpit)
    : layout(platform::padLayout()),
      axes{0, 0, 0, 0},
      climbing(false),
      sinking(false),
      velocity(Ogre::Vector3::ZERO),
      turn(Ogre::Vector2::ZERO),
      cameraPresses(0),
      cockpit(cockpit)
{
}

bool PadReading::buttonPressed(const OIS::JoyStickEvent&, int button)
{
    if (button == layout.climbButton)
        climbing = true;
    else if (button == layout.sinkButton)
        sinking = true;
    else if (button == layout.hudButton)
    {
        if (cockpit)
            cockpit->toggleHud();
    }
    else if (button == layout.cameraButton)
        ++cameraPresses;
    return true;
}

bool PadReading::buttonReleased(const OIS::JoyStickEvent&, int button)
{
    if (button == layout.climbButton)
        climbing = false;
    else if (button == layout.sinkButton)
        sinking = false;
    return true;
}

bool PadReading::axisMoved(const OIS::JoyStickEvent& event, int axis)
{
    if (axis < 0 || axis >= static_cast<int>(event.state.mAxes.size()))
        return true;
    const int sticks[] = {layout.strafeAxis, layout.forwardAxis, layout.yawAxis, layout.pitchAxis};
    for (int i = 0; i < 4; ++i)
        if (axis == sticks[i])
            axes[i] = event.state.mAxes[axis].abs;
    return true;
}

void PadReading::capture(OIS::InputManager* inputManager, OIS::JoyStick*& pad)
{
    try
    {
        pad->capture();
    }
    catch (const std::exception& error)
    {
        // Unplugged, most likely: fly on without it, as without a pad.
        Ogre::LogManager::getSingleton().logMessage(
            Ogre::String("Gamepad: lost (") + error.what() + "); flying on keyboard and mouse");
        try
        {
            inputManager->destroyInputObject(pad);
        }
        catch (const std::exception&)
        {
        }
        pad = nullptr;
        letGo();
    }
}

void PadReading::letGo()
{
    axes[0] = axes[1] = axes[2] = axes[3] = 0;
    climbing = sinking = false;
}

void PadReading::read(Ogre::Real flySpeed, Ogre::ParticleSystem* jet)
{
    const Ogre::Vector3 before = velocity;
    const Ogre::Real side = sideSpeed(flySpeed);
    const Ogre::Real climb = climbSpeed(flySpeed);

    // Up on a stick reads negative. Full deflection flies as fast as the
    // key in that direction: W forward, S backward, A and D sideways.
    const Ogre::Real ahead = -deflection(axes[1]);
    velocity.x = -deflection(axes[0]) * side;
    velocity.y = (climbing ? climb : 0) - (sinking ? climb : 0);
    velocity.z = ahead * (ahead > 0 ? flySpeed : side);
    turn = Ogre::Vector2(deflection(axes[2]), deflection(axes[3])) * PadLayouts::turnRate;

    // The jet shows while the pad drives the ship, as it does for a key:
    // at the speed of the key whose way the pad flies most.
    const bool driving = velocity != Ogre::Vector3::ZERO;
    if (driving == (before != Ogre::Vector3::ZERO))
        return;
    if (!driving)
    {
        JetEffect::hide(jet);
        return;
    }
    const Ogre::Vector3 share(std::fabs(velocity.x) / side, std::fabs(velocity.y) / climb,
                              std::fabs(velocity.z) / (velocity.z > 0 ? flySpeed : side));
    if (share.z >= share.x && share.z >= share.y)
        JetEffect::show(jet, velocity.z > 0 ? jetForward : jetBackward);
    else
        JetEffect::show(jet, share.x >= share.y ? jetSideways : jetVertical);
}
