#ifndef SAVED_SETTINGS_H
#define SAVED_SETTINGS_H

#include <OgrePrerequisites.h>

#include <map>
#include <string>

// Tests and benchmarks skip the configuration dialog: they take the render
// settings a user last accepted, from ogre.cfg in the current directory.

// The window to open on the saved settings.
struct WindowRequest
{
    std::string                        title = "OGRE Render Window";
    std::map<std::string, std::string> options;    // render-system options that replace saved ones
    unsigned                           width = 0;  // non-zero: a window of this size
    unsigned                           height = 0; //   instead of the saved video mode
};

// Restores ogre.cfg into the root and opens the render window. Throws when
// ogre.cfg is missing or holds no usable render system.
Ogre::RenderWindow* openSavedWindow(Ogre::Root& root, const WindowRequest& request = WindowRequest());

// An application of the framework whose configure step opens the window on
// the saved settings instead of showing the dialog; the shell's steps and
// members are open to the test or benchmark that runs it.
template <class Application>
class FromSavedSettings : public Application
{
public:
    using Application::setup;
    using Application::root;
    using Application::camera;
    using Application::sceneManager;
    using Application::frameListener;
    using Application::window;

    WindowRequest windowRequest;                   // set before setup()

protected:
    bool configure() override
    {
        this->window = openSavedWindow(*this->root, windowRequest);
        return true;
    }
};

#endif
