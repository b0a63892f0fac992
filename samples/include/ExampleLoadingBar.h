#ifndef EXAMPLE_LOADING_BAR_H
#define EXAMPLE_LOADING_BAR_H

#include <Ogre.h>

namespace Ogre { class Overlay; class OverlayElement; }

// A progress bar over the render window while resource groups are parsed
// and loaded. The engine calls it synchronously at every step, and it
// redraws the window itself, since the main thread is busy loading.
// The overlay "Core/LoadOverlay" comes from the resource group "Bootstrap".
class ExampleLoadingBar : public Ogre::ResourceGroupListener
{
public:
    ExampleLoadingBar();
    virtual ~ExampleLoadingBar();

    // Script phase: each group gets an equal slice of scriptShare of the bar.
    void resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount) override;
    void scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript) override;
    void scriptParseEnded(const Ogre::String& scriptName, bool skipped) override;
    void resourceGroupScriptingEnded(const Ogre::String& groupName) override;

    // Load phase: each group gets an equal slice of the rest; the fill grows
    // at the end of each world-geometry stage.
    void resourceGroupLoadStarted(const Ogre::String& groupName, size_t resourceCount) override;
    void resourceLoadStarted(const Ogre::ResourcePtr& resource) override;
    void resourceLoadEnded() override;
    void worldGeometryStageStarted(const Ogre::String& description) override;
    void worldGeometryStageEnded() override;
    void resourceGroupLoadEnded(const Ogre::String& groupName) override;

    // Shows the bar and starts following the resource group manager.
    virtual void start(Ogre::RenderWindow* window, unsigned short scriptGroupCount,
                       unsigned short loadGroupCount, Ogre::Real scriptShare);
    // Hides the bar and stops following; does nothing without a start.
    virtual void finish();

protected:
    void growFill();   // adds barStep to the fill, never past the full width
    void redraw();     // renders the window once, with the bar over it

    Ogre::RenderWindow*    window;              // redrawn after each change
    Ogre::Overlay*         loadOverlay;         // "Core/LoadOverlay"
    Ogre::Real             scriptShare;         // fraction of the full width given to script parsing
    unsigned short         scriptGroupCount;    // groups expected to parse scripts while the bar is up
    unsigned short         loadGroupCount;      // groups expected to load while the bar is up
    Ogre::Real             barFullWidth;        // width of "Core/LoadPanel/Bar" at start: the full fill
    Ogre::Real             barStep;             // width added per completed item in the current phase
    Ogre::OverlayElement*  progressElement;     // "Core/LoadPanel/Bar/Progress", the fill
    Ogre::OverlayElement*  descriptionElement;  // "Core/LoadPanel/Description", the phase caption
    Ogre::OverlayElement*  commentElement;      // "Core/LoadPanel/Comment", the item caption
};

#endif
