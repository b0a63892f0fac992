#include "ExampleLoadingBar.h"

#include "FrameWatchdog.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include "GuardedFiles.h"
#include "GuardedScripts.h"

#include <algorithm>

namespace
{
    // The bar's overlay, its elements, and the script of the "Bootstrap"
    // resource group that defines them.
    const char* const SCRIPT      = "loading.overlay";
    const char* const OVERLAY     = "Core/LoadOverlay";
    const char* const BAR         = "Core/LoadPanel/Bar";
    const char* const PROGRESS    = "Core/LoadPanel/Bar/Progress";
    const char* const COMMENT     = "Core/LoadPanel/Comment";
    const char* const DESCRIPTION = "Core/LoadPanel/Description";
}

ExampleLoadingBar::ExampleLoadingBar()
    : window(nullptr),
      loadOverlay(nullptr),
      scriptShare(0),
      scriptGroupCount(0),
      loadGroupCount(0),
      barFullWidth(0),
      barStep(0),
      progressElement(nullptr),
      descriptionElement(nullptr),
      commentElement(nullptr)
{
}

ExampleLoadingBar::~ExampleLoadingBar()
{
}

void ExampleLoadingBar::start(Ogre::RenderWindow* window, unsigned short scriptGroupCount,
                              unsigned short loadGroupCount, Ogre::Real scriptShare)
{
    this->window = window;
    this->scriptGroupCount = scriptGroupCount;
    this->loadGroupCount = loadGroupCount;
    this->scriptShare = scriptShare;

    // The bar's own scripts are parsed before it listens, so they do not move it.
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("Bootstrap");

    // Each name is checked before it is used: a script that lacks one is
    // named, where the engine would name only the element.
    const Ogre::String script = GuardedFiles::locatedFile(SCRIPT);
    GuardedScripts::requireDefined(GuardedScripts::Defined::OVERLAY, OVERLAY, script);
    for (const char* element : {BAR, PROGRESS, COMMENT, DESCRIPTION})
        GuardedScripts::requireDefined(GuardedScripts::Defined::OVERLAY_ELEMENT, element, script);

    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    loadOverlay = overlays.getByName(OVERLAY);
    loadOverlay->show();

    progressElement = overlays.getOverlayElement(PROGRESS);
    commentElement = overlays.getOverlayElement(COMMENT);
    descriptionElement = overlays.getOverlayElement(DESCRIPTION);
    barFullWidth = overlays.getOverlayElement(BAR)->getWidth();

    progressElement->setWidth(0);

    Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(this);
}

void ExampleLoadingBar::finish()
{
    if (!loadOverlay)
        return;
    loadOverlay->hide();
    Ogre::ResourceGroupManager::getSingleton().removeResourceGroupListener(this);
}

void ExampleLoadingBar::resourceGroupScriptingStarted(const Ogre::String&, size_t scriptCount)
{
    // A group without scripts has no items to share its slice among.
    barStep = 0;
    if (scriptCount > 0 && scriptGroupCount > 0)
        barStep = scriptShare * barFullWidth / scriptCount / scriptGroupCount;
    descriptionElement->setCaption("Parsing scripts...");
    redraw();
}

void ExampleLoadingBar::scriptParseStarted(const Ogre::String& scriptName, bool&)
{
    commentElement->setCaption(scriptName);
    redraw();
}

void ExampleLoadingBar::scriptParseEnded(const Ogre::String&, bool)
{
    growFill();
    redraw();
}

void ExampleLoadingBar::resourceGroupScriptingEnded(const Ogre::String&)
{
}

void ExampleLoadingBar::resourceGroupLoadStarted(const Ogre::String&, size_t resourceCount)
{
    barStep = 0;
    if (resourceCount > 0 && loadGroupCount > 0)
        barStep = (1 - scriptShare) * barFullWidth / resourceCount / loadGroupCount;
    descriptionElement->setCaption("Loading resources...");
    redraw();
}

void ExampleLoadingBar::resourceLoadStarted(const Ogre::ResourcePtr& resource)
{
    commentElement->setCaption(resource->getName());
    redraw();
}

void ExampleLoadingBar::resourceLoadEnded()
{
}

void ExampleLoadingBar::worldGeometryStageStarted(const Ogre::String& description)
{
    commentElement->setCaption(description);
    redraw();
}

void ExampleLoadingBar::worldGeometryStageEnded()
{
    growFill();
    redraw();
}

void ExampleLoadingBar::resourceGroupLoadEnded(const Ogre::String&)
{
}

void ExampleLoadingBar::growFill()
{
    // More groups than announced would otherwise draw the fill past its frame.
    Ogre::Real width = progressElement->getWidth() + barStep;
    progressElement->setWidth(std::min(width, barFullWidth));
}

void ExampleLoadingBar::redraw()
{
    // A closed window has lost its drawing surface; loading goes on unseen.
    if (!window->isClosed())
    {
        FrameWatchdog::Drawing drawing;
        window->update();
    }
}
