#include "ExampleApplication.h"

#include "ExampleFrameListener.h"
#include "FrameWatchdog.h"
#include "GuardedConfig.h"
#include "GuardedFiles.h"
#include "GuardedImages.h"
#include "GuardedLog.h"
#include "GuardedPrograms.h"
#include "GuardedScripts.h"
#include "GuardedVideoMode.h"
#include "InputLimits.h"
#include "platform/WindowSystem.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <sstream>
#include <limits>

// The engine's render loop does not read the window system's messages by
// itself; this listener hands them to the window-event listeners after
// every frame, so a close or a resize is seen before the next frame starts.
class ExampleApplication::MessagePump : public Ogre::FrameListener
{
public:
    bool frameEnded(const Ogre::FrameEvent&) override
    {
        OgreBites::WindowEventUtilities::messagePump();
        return true;
    }
};

// A material first drawn by a frame loads its programs and textures then,
// and a program that does not compile or a texture that would not load only
// shows as a blank or stand-in surface. Each frame starts by checking what
// the frame before loaded. The shell's own listener, so that no frame
// listener of an application that replaces frameStarted leaves it out.
class ExampleApplication::ResourceChecks : public Ogre::FrameListener
{
public:
    bool frameStarted(const Ogre::FrameEvent&) override
    {
        GuardedPrograms::requireAllCompiled();
        GuardedImages::requireNoneRefused();
        return true;
    }
};

// A window can be resized at any time, by the user or by the window
// manager, and the renderer's buffers follow it before the program hears
// of it: the window system is asked to keep the window within the screen,
// and a size beyond it that comes all the same is taken back.
class ExampleApplication::RenderSizeGuard : public OgreBites::WindowEventListener
{
public:
    explicit RenderSizeGuard(Ogre::RenderWindow* window)
    {
        const bool screenKnown = windowSystem::screenSize(largestWidth, largestHeight);
        windowSystem::limitWindowSize(window, largestWidth, largestHeight);
        Ogre::LogManager::getSingleton().logMessage(
            "The render window is kept within " + std::to_string(largestWidth) + " x " +
            std::to_string(largestHeight) + (screenKnown ? ", the screen's size" : ", a size of this program's"));
    }

    void windowResized(Ogre::RenderWindow* window) override
    {
        const unsigned width = window->getWidth(), height = window->getHeight();
        if (width <= largestWidth && height <= largestHeight)
            return;
        const unsigned keptWidth = std::min(width, largestWidth), keptHeight = std::min(height, largestHeight);
        Ogre::LogManager::getSingleton().logWarning(
            "The window was made " + std::to_string(width) + " x " + std::to_string(height) +
            ", larger than the screen shows (" + std::to_string(largestWidth) + " x " +
            std::to_string(largestHeight) + "): it is kept at " + std::to_string(keptWidth) + " x " +
            std::to_string(keptHeight));
        // The window system confirms the new size with another event.
        window->resize(keptWidth, keptHeight);
    }

private:
    unsigned largestWidth  = InputLimits::LARGEST_RENDER_EDGE;   // the screen's, where the window system tells
    unsigned largestHeight = InputLimits::LARGEST_RENDER_EDGE;
};

namespace
{
    // A plug-in that fails while the root is being made (a render system
    // without a display, say) is unloaded again before its exception
    // reaches the caller, and that exception still points into the
    // plug-in for its file name and its destructor. Pass on a copy.
    Ogre::Exception::ExceptionCodes codeOf(const Ogre::Exception& e)
    {
        using E = Ogre::Exception;
        if (dynamic_cast<const Ogre::IOException*>(&e))               return E::ERR_CANNOT_WRITE_TO_FILE;
        if (dynamic_cast<const Ogre::InvalidStateException*>(&e))     return E::ERR_INVALID_STATE;
        if (dynamic_cast<const Ogre::InvalidParametersException*>(&e)) return E::ERR_INVALIDPARAMS;
        if (dynamic_cast<const Ogre::RenderingAPIException*>(&e))     return E::ERR_RENDERINGAPI_ERROR;
        if (dynamic_cast<const Ogre::ItemIdentityException*>(&e))     return E::ERR_DUPLICATE_ITEM;
        if (dynamic_cast<const Ogre::FileNotFoundException*>(&e))     return E::ERR_FILE_NOT_FOUND;
        if (dynamic_cast<const Ogre::RuntimeAssertionException*>(&e)) return E::ERR_RT_ASSERTION_FAILED;
        if (dynamic_cast<const Ogre::UnimplementedException*>(&e))    return E::ERR_NOT_IMPLEMENTED;
        if (dynamic_cast<const Ogre::InvalidCallException*>(&e))      return E::ERR_INVALID_CALL;
        return E::ERR_INTERNAL_ERROR;
    }

    // Characters of a path or a value quoted from a file in a message.
    const size_t LONGEST_QUOTED = 200;

    // A frame that takes longer has hung (see FrameWatchdog): the slowest
    // frames of a software renderer take a fraction of a second.
    const std::chrono::seconds LONGEST_FRAME(30);

    Ogre::Root* newRoot(const Ogre::String& plugins, const Ogre::String& config, const Ogre::String& log)
    {
        try
        {
            return new Ogre::Root(plugins, config, log);
        }
        catch (const Ogre::Exception& e)
        {
            // Even its destructor belongs to the plug-in: keep it forever.
            static auto* pinned = new std::vector<std::exception_ptr>();
            pinned->push_back(std::current_exception());
            OGRE_EXCEPT(codeOf(e), e.getDescription(), e.getSource());
        }
    }
}

const char* const ExampleApplication::READY_LINE = "*** Start-up complete ***";

ExampleApplication::ExampleApplication()
    : root(nullptr),
      camera(nullptr),
      sceneManager(nullptr),
      frameListener(nullptr),
      window(nullptr),
      resourcePath(""),
      overlaySystem(nullptr),
      messagePump(nullptr)
{
}

ExampleApplication::~ExampleApplication()
{
    watchdog.reset();   // it listens to the root
    if (root && resourceChecks)
        root->removeFrameListener(resourceChecks.get());
    if (frameListener)
        delete frameListener;
    stopWindowEvents();
    destroyOverlaySystem();
    if (root)
        delete root;
}

void ExampleApplication::go()
{
    {
        // Watches every frame from the start-up's first to the loop's
        // last, and no longer: an error box after them may wait for ever.
        struct StopWatching
        {
            std::unique_ptr<FrameWatchdog>& watchdog;
            ~StopWatching() { watchdog.reset(); }
        } stopWatching{watchdog};
        if (!setup())
            return;
        windowSystem::runRenderLoop(*root);
    }
    destroyScene();
}

void ExampleApplication::releaseInput()
{
    if (frameListener)
        frameListener->releaseInput();
}

// Every step is virtual: an application that starts work of its own in a
// step (a thread, say) lists it with its steps in its class's header.
bool ExampleApplication::setup()
{
    Ogre::String pluginsPath = resourcePath + "plugins.cfg";
    GuardedFiles::failWritesBeyondSizeLimit();
    requireRegularFiles();
    // The engine's own log says nothing when its writes fail.
    if (!Ogre::LogManager::getSingletonPtr())
        log = std::make_unique<GuardedLog>("Ogre.log");
    // The plug-ins are loaded here, not by the root, so that a line that
    // loads none is named by its line.
    root = newRoot("", "ogre.cfg", "Ogre.log");
    watchdog = std::make_unique<FrameWatchdog>(*root, LONGEST_FRAME);
    GuardedConfig::loadPlugins(*root, pluginsPath);
    windowSystem::startLinkedPlugins();
    if (logWasShared)
        Ogre::LogManager::getSingleton().logWarning("Ogre.log was a link or a second name of another file: "
                                                    "it is a file of its own now, the other left as it was");
    GuardedFiles::guardResourceFolders();
    GuardedScripts::guardScriptValues();
    GuardedImages::guardImageCodecs();
    createOverlaySystem();

    setupResources();

    if (!configure())
        return false;
    startWindowEvents();

    chooseSceneManager();
    attachOverlaySystem();
    createCamera();
    createViewports();

    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);

    createResourceListener();
    loadResources();

    createScene();
    GuardedImages::requireNoneRefused();
    GuardedPrograms::requireAllCompiled();
    createFrameListener();
    resourceChecks = std::make_unique<ResourceChecks>();
    root->addFrameListener(resourceChecks.get());
    // Scripts that drive the program wait for this line before they send
    // it input.
    Ogre::LogManager::getSingleton().logMessage(READY_LINE);
    return true;
}

bool ExampleApplication::configure()
{
    // The dialog would offer nothing to choose and wait for ever.
    if (root->getAvailableRenderers().empty())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE,
                    "No render system is available: " + resourcePath +
                        "plugins.cfg is missing or loads none (Plugin=RenderSystem_GL, say)",
                    "ExampleApplication::configure");

    // Preselect the choices saved by an earlier run, so that a user who
    // accepted once only has to accept again. A damaged ogre.cfg only
    // loses the preselection: the dialog still lets the user choose.
    try
    {
        root->restoreConfig();
    }
    catch (const Ogre::Exception& e)
    {
        Ogre::LogManager::getSingleton().logWarning("ogre.cfg ignored: " + e.getDescription());
        // Offer the first render system instead of the saved one.
        const Ogre::RenderSystemList& renderers = root->getAvailableRenderers();
        if (!root->getRenderSystem() && !renderers.empty())
            root->setRenderSystem(renderers.front());
    }

    // A saved video mode that no window can have is not offered: the
    // dialog shows one the render system lists, and Accept saves that.
    offerUsableVideoMode(*root);

    // Root::showConfigDialog would restore ogre.cfg again and fail on a
    // damaged file, so the dialog is shown directly and its choice saved.
    // It is the platform's: on Linux our own, since the engine's X dialog
    // hides its Accept button and ignores the keyboard.
    if (!windowSystem::showConfigDialog())
        return false;
    // The choice applies to this run even when it cannot be kept for the
    // next one (a read-only ogre.cfg, say).
    try
    {
        saveConfig();
    }
    catch (const Ogre::IOException& e)
    {
        Ogre::LogManager::getSingleton().logWarning("ogre.cfg not saved: " + e.getDescription());
    }

    requireUsableVideoMode(*root);
    window = root->initialise(true, "OGRE Render Window");
    windowSystem::connectWindowEvents(window);
    return true;
}

void ExampleApplication::chooseSceneManager()
{
    sceneManager = createSceneManager(Ogre::ST_GENERIC, "ExampleSMInstance");
}

void ExampleApplication::createCamera()
{
    camera = sceneManager->createCamera("PlayerCam");
    camera->setPosition(Ogre::Vector3(0, 0, 500));
    camera->lookAt(Ogre::Vector3(0, 0, -300));
    camera->setNearClipDistance(5);
}

void ExampleApplication::createFrameListener()
{
    frameListener = new ExampleFrameListener(window, camera, false, false, false);
    frameListener->setDebugOverlayVisible(true);
    root->addFrameListener(frameListener);
}

void ExampleApplication::destroyScene()
{
}

void ExampleApplication::createViewports()
{
    Ogre::Viewport* viewport = window->addViewport(camera, 0, 0, 0, 1, 1);
    viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    // Depth and stencil share one buffer: clearing only the depth makes a
    // software renderer keep the stencil of every pixel, while clearing both
    // is a plain fill. Nothing here uses the stencil.
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL);
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) /
                           Ogre::Real(viewport->getActualHeight()));
}

void ExampleApplication::setupResources()
{
    // An unknown archive type and a location listed twice are named by
    // their line.
    const Ogre::String configuration = resourcePath + "resources.cfg";
    for (const GuardedConfig::Location& entry : GuardedConfig::resourceLocationsOf(configuration, resourcePath))
    {
        const Ogre::String& archiveType = entry.setting.key;
        const Ogre::String& location = entry.path;
        const Ogre::String where = GuardedConfig::where(configuration, entry.setting) + ": ";
        if (!entry.problem.empty())
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, where + entry.problem, "ExampleApplication::setupResources");
        // The engine accepts a folder that is not there and fails much
        // later on some resource; say what is wrong while it is clear.
        std::error_code error;
        const std::filesystem::file_type type = std::filesystem::status(location, error).type();
        if (archiveType == "FileSystem" && type != std::filesystem::file_type::directory)
            OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND,
                        where + "the folder '" + GuardedFiles::quoted(location, LONGEST_QUOTED) +
                            "' of resource group '" + GuardedFiles::quoted(entry.setting.section) + "' " +
                            (type == std::filesystem::file_type::not_found ? "does not exist"
                             : error ? "cannot be used: " + error.message()
                                     : "is not a folder"),
                        "ExampleApplication::setupResources");
        // An archive file is read like any other: a pipe in its place
        // would block the engine for ever.
        GuardedFiles::requireNoSpecialFile(location);
        // The engine's own message does not name the file the setting
        // came from, and the bytes of a damaged file make it unreadable.
        try
        {
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(location, archiveType,
                                                                          entry.setting.section, false);
        }
        catch (const Ogre::Exception& e)
        {
            OGRE_EXCEPT(codeOf(e),
                        where + "cannot add it to resource group '" + GuardedFiles::quoted(entry.setting.section) +
                            "': " + GuardedFiles::quoted(e.getDescription(), LONGEST_QUOTED),
                        "ExampleApplication::setupResources");
        }
    }
}

void ExampleApplication::createResourceListener()
{
}

void ExampleApplication::loadResources()
{
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
}

Ogre::SceneManager* ExampleApplication::createSceneManager(Ogre::SceneTypeMask sceneType,
                                                           const Ogre::String& instanceName)
{
    // Factory type names of the scene managers that the plug-ins in
    // plugins.cfg register for each scene type.
    static const std::pair<Ogre::SceneTypeMask, const char*> factoryTypes[] = {
        {Ogre::ST_GENERIC,          "DefaultSceneManager"},
        {Ogre::ST_EXTERIOR_CLOSE,   "TerrainSceneManager"},
        {Ogre::ST_EXTERIOR_FAR,     "TerrainSceneManager"},
        {Ogre::ST_EXTERIOR_REAL_FAR,"TerrainSceneManager"},
        {Ogre::ST_INTERIOR,         "BspSceneManager"},
    };
    for (const auto& entry : factoryTypes)
    {
        if (entry.first == sceneType)
            return root->createSceneManager(entry.second, instanceName);
    }
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "No scene manager is known for scene type " + Ogre::StringConverter::toString(sceneType),
                "ExampleApplication::createSceneManager");
}

void ExampleApplication::createOverlaySystem()
{
    // Must exist before any resource group is initialised, so that overlay
    // scripts and font definitions are parsed with the others.
    overlaySystem = new Ogre::OverlaySystem();
}

void ExampleApplication::startWindowEvents()
{
    OgreBites::WindowEventUtilities::_addRenderWindow(window);
    messagePump = new MessagePump();
    root->addFrameListener(messagePump);
    renderSizeGuard = std::make_unique<RenderSizeGuard>(window);
    OgreBites::WindowEventUtilities::addWindowEventListener(window, renderSizeGuard.get());
}

void ExampleApplication::attachOverlaySystem()
{
    sceneManager->addRenderQueueListener(overlaySystem);
}

void ExampleApplication::stopWindowEvents()
{
    if (messagePump)
    {
        root->removeFrameListener(messagePump);
        delete messagePump;
        messagePump = nullptr;
    }
    if (window && renderSizeGuard)
        OgreBites::WindowEventUtilities::removeWindowEventListener(window, renderSizeGuard.get());
    renderSizeGuard.reset();
    if (window)
    {
        OgreBites::WindowEventUtilities::_removeRenderWindow(window);
        windowSystem::disconnectWindowEvents(window);
    }
}

void ExampleApplication::destroyOverlaySystem()
{
    if (!overlaySystem)
        return;
    if (sceneManager)
        sceneManager->removeRenderQueueListener(overlaySystem);
    delete overlaySystem;
    overlaySystem = nullptr;
}

void ExampleApplication::saveConfig()
{
    // As the engine writes it, but never through a link in its place nor
    // half written: see GuardedFiles::replaceFile.
    std::ostringstream config;
    config << "Render System=" << (root->getRenderSystem() ? root->getRenderSystem()->getName() : "") << "\n";
    for (Ogre::RenderSystem* renderSystem : root->getAvailableRenderers())
    {
        config << "\n[" << renderSystem->getName() << "]\n";
        for (const auto& option : renderSystem->getConfigOptions())
            config << option.first << "=" << option.second.currentValue << "\n";
    }
    GuardedFiles::replaceFile("ogre.cfg", config.str());
}

void ExampleApplication::requireRegularFiles()
{
    // The engine opens these by name; a pipe in the place of one would
    // block it for ever, the log included.
    for (const Ogre::String& name : {resourcePath + "plugins.cfg", Ogre::String("ogre.cfg"), resourcePath + "resources.cfg"})
        GuardedFiles::requireRegularFile(name, InputLimits::LARGEST_TEXT_FILE);
    // The engine truncates its log at every start: never a file elsewhere.
    logWasShared = GuardedFiles::unlinkSharedFile("Ogre.log");
    GuardedFiles::requireRegularFile("Ogre.log", std::numeric_limits<std::uintmax_t>::max());
}
