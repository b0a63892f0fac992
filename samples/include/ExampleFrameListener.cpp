#include "ExampleFrameListener.h"

#include "GuardedFiles.h"
#include "platform/WindowSystem.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
    // Mouse motion, in relative units, turns the camera by this many degrees
    // per unit, or pans it by this many world units per unit.
    const double mouseStep = 0.13;

    // Cooldowns after a toggle key fired, in seconds.
    const Ogre::Real longToggleCooldown = 1;
    const Ogre::Real shortToggleCooldown = 0.5;

    const Ogre::PolygonMode polygonModes[] = {Ogre::PM_SOLID, Ogre::PM_WIREFRAME, Ogre::PM_POINTS};

    Ogre::String screenshotName(Ogre::uint32 number)
    {
        return "screenshot_" + Ogre::StringConverter::toString(number) + ".png";
    }

    // Frame rates: at most six significant digits, no padding (60, 59.9401).
    Ogre::String rate(Ogre::Real framesPerSecond)
    {
        return Ogre::StringConverter::toString(framesPerSecond, 6, 0, ' ');
    }

    // Frame times and counts: plain decimal digits.
    Ogre::String count(unsigned long value)
    {
        return Ogre::StringConverter::toString(value);
    }
}

ExampleFrameListener::ExampleFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera,
                                           bool bufferedKeys, bool bufferedMouse, bool bufferedJoy)
    : camera(camera),
      translateVector(Ogre::Vector3::ZERO),
      window(window),
      statsOn(true),
      debugText(""),
      numScreenShots(0),
      moveScale(0),
      rotScale(0),
      timeUntilNextToggle(0),
      statisticsCooldown(0),
      screenshotCooldown(0),
      rotX(0),
      rotY(0),
      filtering(Ogre::TFO_BILINEAR),
      aniso(1),
      sceneDetailIndex(0),
      moveSpeed(100),
      rotateSpeed(36),
      debugOverlay(nullptr),
      inputManager(nullptr),
      mouse(nullptr),
      keyboard(nullptr),
      joystick(nullptr)
{
    debugOverlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");

    Ogre::LogManager::getSingletonPtr()->logMessage("*** Initializing OIS ***", Ogre::LML_NORMAL, false);

    // The input library finds the window by its native handle, written as
    // plain decimal digits.
    std::uintptr_t windowHandle = 0;
    window->getCustomAttribute("WINDOW", &windowHandle);
    OIS::ParamList parameters;
    parameters.insert(std::make_pair(Ogre::String("WINDOW"), std::to_string(windowHandle)));

    inputManager = OIS::InputManager::createInputSystem(parameters);
    try
    {
        keyboard = static_cast<OIS::Keyboard*>(inputManager->createInputObject(OIS::OISKeyboard, bufferedKeys));
        mouse = static_cast<OIS::Mouse*>(inputManager->createInputObject(OIS::OISMouse, bufferedMouse));
    }
    catch (...)
    {
        // A keyboard already made holds its grab: the error box needs it.
        releaseInput();
        throw;
    }
    try
    {
        joystick = static_cast<OIS::JoyStick*>(inputManager->createInputObject(OIS::OISJoyStick, bufferedJoy));
    }
    catch (...)
    {
        // Most machines have no joystick; the listener works without one.
        joystick = nullptr;
    }

    ExampleFrameListener::windowResized(window);
    setDebugOverlayVisible(true);
    OgreBites::WindowEventUtilities::addWindowEventListener(window, this);
}

ExampleFrameListener::~ExampleFrameListener()
{
    OgreBites::WindowEventUtilities::removeWindowEventListener(window, this);
    ExampleFrameListener::windowClosed(window);
}

void ExampleFrameListener::windowResized(Ogre::RenderWindow* resized)
{
    unsigned int width, height, colourDepth;
    int left, top;
    resized->getMetrics(width, height, colourDepth, left, top);

    // The input library keeps the absolute mouse position within this area;
    // a closed window has released the mouse already.
    if (!mouse)
        return;
    const OIS::MouseState& mouseState = mouse->getMouseState();
    mouseState.width = width;
    mouseState.height = height;
}

void ExampleFrameListener::windowClosed(Ogre::RenderWindow* closed)
{
    if (closed == window)
        releaseInput();
}

void ExampleFrameListener::releaseInput()
{
    // The devices hold the window system's keyboard and pointer grabs (or
    // exclusive access) until they are destroyed: any other window, such
    // as an error box, gets no key and no click while they live.
    if (!inputManager)
        return;

    if (mouse)
        inputManager->destroyInputObject(mouse);
    if (keyboard)
        inputManager->destroyInputObject(keyboard);
    if (joystick)
        inputManager->destroyInputObject(joystick);
    mouse = nullptr;
    keyboard = nullptr;
    joystick = nullptr;

    OIS::InputManager::destroyInputSystem(inputManager);
    inputManager = nullptr;
}

void ExampleFrameListener::setDebugOverlayVisible(bool show)
{
    if (!debugOverlay)
        return;
    if (show)
        debugOverlay->show();
    else
        debugOverlay->hide();
}

bool ExampleFrameListener::frameStarted(const Ogre::FrameEvent& event)
{
    // A closed window has released the devices; touch none of them.
    if (window->isClosed() || !inputManager)
        return false;

    keyboard->capture();
    mouse->capture();
    if (joystick)
        joystick->capture();

    const bool joystickBuffered = joystick ? joystick->buffered() : true;
    const bool anyUnbuffered = !mouse->buffered() || !keyboard->buffered() || !joystickBuffered;

    if (anyUnbuffered)
    {
        // Once negative the cooldown stops counting down.
        if (timeUntilNextToggle >= 0)
            timeUntilNextToggle -= event.timeSinceLastFrame;

        moveScale = event.timeSinceLastFrame * moveSpeed;
        rotScale = rotateSpeed * event.timeSinceLastFrame;
        rotX = 0;
        rotY = 0;
        translateVector = Ogre::Vector3::ZERO;
    }

    if (!keyboard->buffered())
    {
        if (!processUnbufferedKeyInput(event))
            return false;
    }

    if (!mouse->buffered())
    {
        const OIS::MouseState& mouseState = mouse->getMouseState();
        if (mouseState.buttonDown(OIS::MB_Right))
        {
            translateVector.x += mouseState.X.rel * mouseStep;
            translateVector.y -= mouseState.Y.rel * mouseStep;
        }
        else
        {
            rotX = Ogre::Degree(-mouseState.X.rel * mouseStep);
            rotY = Ogre::Degree(-mouseState.Y.rel * mouseStep);
        }
    }

    if (anyUnbuffered)
    {
        camera->yaw(rotX);
        camera->pitch(rotY);
        camera->moveRelative(translateVector);
    }

    return true;
}

bool ExampleFrameListener::processUnbufferedKeyInput(const Ogre::FrameEvent&)
{
    // One flag for the whole process: every listener shows the details once
    // any of them has switched them on.
    static bool displayCameraDetails = false;

    if (keyboard->isKeyDown(OIS::KC_A))
        translateVector.x = -moveScale;
    if (keyboard->isKeyDown(OIS::KC_D))
        translateVector.x = moveScale;
    if (keyboard->isKeyDown(OIS::KC_UP) || keyboard->isKeyDown(OIS::KC_W))
        translateVector.z = -moveScale;
    if (keyboard->isKeyDown(OIS::KC_DOWN) || keyboard->isKeyDown(OIS::KC_S))
        translateVector.z = moveScale;
    if (keyboard->isKeyDown(OIS::KC_PGUP))
        translateVector.y = moveScale;
    if (keyboard->isKeyDown(OIS::KC_PGDOWN))
        translateVector.y = -moveScale;
    if (keyboard->isKeyDown(OIS::KC_RIGHT))
        camera->yaw(-rotScale);
    if (keyboard->isKeyDown(OIS::KC_LEFT))
        camera->yaw(rotScale);

    if (keyboard->isKeyDown(OIS::KC_ESCAPE) || keyboard->isKeyDown(OIS::KC_Q))
        return false;

    if (keyboard->isKeyDown(OIS::KC_F) && timeUntilNextToggle <= 0)
        toggleStatistics();

    if (keyboard->isKeyDown(OIS::KC_T) && timeUntilNextToggle <= 0)
    {
        switch (filtering)
        {
        case Ogre::TFO_BILINEAR:
            filtering = Ogre::TFO_TRILINEAR;
            aniso = 1;
            break;
        case Ogre::TFO_TRILINEAR:
            filtering = Ogre::TFO_ANISOTROPIC;
            aniso = 8;
            break;
        case Ogre::TFO_ANISOTROPIC:
            filtering = Ogre::TFO_BILINEAR;
            aniso = 1;
            break;
        default:
            break;
        }
        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(filtering);
        Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(aniso);
        setDebugOverlayVisible(statsOn);
        timeUntilNextToggle = longToggleCooldown;
    }

    if (keyboard->isKeyDown(OIS::KC_SYSRQ) && timeUntilNextToggle <= 0)
        saveScreenshot();

    if (keyboard->isKeyDown(OIS::KC_R) && timeUntilNextToggle <= 0)
    {
        sceneDetailIndex = (sceneDetailIndex + 1) % 3;
        camera->setPolygonMode(polygonModes[sceneDetailIndex]);
        timeUntilNextToggle = shortToggleCooldown;
    }

    if (keyboard->isKeyDown(OIS::KC_P) && timeUntilNextToggle <= 0)
    {
        displayCameraDetails = !displayCameraDetails;
        timeUntilNextToggle = shortToggleCooldown;
        if (!displayCameraDetails)
            debugText = "";
    }

    if (displayCameraDetails)
    {
        debugText = "P: " + Ogre::StringConverter::toString(camera->getDerivedPosition()) +
                    " O: " + Ogre::StringConverter::toString(camera->getDerivedOrientation());
    }

    return true;
}

void ExampleFrameListener::toggleStatistics()
{
    statsOn = !statsOn;
    setDebugOverlayVisible(statsOn);
    timeUntilNextToggle = longToggleCooldown;
}

bool ExampleFrameListener::saveScreenshot()
{
    timeUntilNextToggle = shortToggleCooldown;
    // A screenshot is a convenience: one that cannot be saved is reported
    // and the flight goes on.
    try
    {
        Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
        window->copyContentsToMemory(Ogre::Box(0, 0, window->getWidth(), window->getHeight()),
                                     image.getPixelBox());
        Ogre::DataStreamPtr encoded = image.encode("png");
        const Ogre::String png = encoded->getAsString();
        // Never over a screenshot of an earlier run, nor through a link
        // in the place of one: the next number that is free. A number
        // whose file could not be written is free again for the next try.
        Ogre::uint32 number = numScreenShots;
        Ogre::String fileName;
        do
        {
            ++number;
            fileName = screenshotName(number);
        } while (!GuardedFiles::createFile(fileName, png));
        numScreenShots = number;
        windowSystem::offerSavedFile(fileName);
        screenshotNote = "Saved: " + fileName;
        debugText = screenshotNote;
        return true;
    }
    catch (const Ogre::Exception& e)
    {
        const Ogre::String line = "Screenshot not saved: " + e.getDescription();
        Ogre::LogManager::getSingleton().logMessage(line, Ogre::LML_CRITICAL, true);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    screenshotNote = "Screenshot not saved (see Ogre.log)";
    debugText = screenshotNote;
    return false;
}

ExampleFrameListener::FrameworkKey ExampleFrameListener::frameworkKeyPressed(OIS::KeyCode key)
{
    switch (key)
    {
    case OIS::KC_F:
        if (statisticsCooldown <= 0)
        {
            toggleStatistics();
            statisticsCooldown = longToggleCooldown;
        }
        return FrameworkKey::DONE;
    case OIS::KC_SYSRQ:
        if (screenshotCooldown > 0)
            return FrameworkKey::DONE;
        screenshotCooldown = shortToggleCooldown;
        return saveScreenshot() ? FrameworkKey::DONE : FrameworkKey::SCREENSHOT_NOT_SAVED;
    default:
        return FrameworkKey::NONE;
    }
}

bool ExampleFrameListener::frameEnded(const Ogre::FrameEvent& event)
{
    // The buffered keys' cooldowns run on the wall clock, whatever a
    // listener does with its frame's time.
    statisticsCooldown = std::max<Ogre::Real>(0, statisticsCooldown - event.timeSinceLastFrame);
    screenshotCooldown = std::max<Ogre::Real>(0, screenshotCooldown - event.timeSinceLastFrame);
    updateStats();
    return true;
}

void ExampleFrameListener::updateStats()
{
    static Ogre::String currFps = "Current FPS: ";
    static Ogre::String avgFps = "Average FPS: ";
    static Ogre::String bestFps = "Best FPS: ";
    static Ogre::String worstFps = "Worst FPS: ";
    static Ogre::String tris = "Triangle Count: ";
    static Ogre::String batches = "Batch Count: ";

    // The overlay is optional media: whatever part of it is missing or
    // fails is left as it is, silently, and tried again next frame.
    try
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        Ogre::OverlayElement* guiAvg = overlays.getOverlayElement("Core/AverageFps", false);
        Ogre::OverlayElement* guiCurr = overlays.getOverlayElement("Core/CurrFps", false);
        Ogre::OverlayElement* guiBest = overlays.getOverlayElement("Core/BestFps", false);
        Ogre::OverlayElement* guiWorst = overlays.getOverlayElement("Core/WorstFps", false);

        const Ogre::RenderTarget::FrameStats& stats = window->getStatistics();
        guiAvg->setCaption(avgFps + rate(stats.avgFPS));
        guiCurr->setCaption(currFps + rate(stats.lastFPS));
        guiBest->setCaption(bestFps + rate(stats.bestFPS) + " " + count(stats.bestFrameTime) + " ms");
        guiWorst->setCaption(worstFps + rate(stats.worstFPS) + " " + count(stats.worstFrameTime) + " ms");

        Ogre::OverlayElement* guiTris = overlays.getOverlayElement("Core/NumTris", false);
        guiTris->setCaption(tris + count(stats.triangleCount));

        Ogre::OverlayElement* guiBatches = overlays.getOverlayElement("Core/NumBatches", false);
        guiBatches->setCaption(batches + count(stats.batchCount));

        Ogre::OverlayElement* guiDbg = overlays.getOverlayElement("Core/DebugText", false);
        guiDbg->setCaption(debugText);
    }
    catch (...)
    {
    }
}
