// The shell with an empty scene, started like the demo (configuration
// dialog first): renders a few frames, saves the last one as frame.png
// and ends the render loop.
#include "ExampleApplication.h"

#include <iostream>

namespace
{
    class FrameGrabber : public Ogre::FrameListener
    {
    public:
        explicit FrameGrabber(Ogre::RenderWindow*& window) : window(window) {}
        bool frameStarted(const Ogre::FrameEvent&) override { return frames < 5; }
        bool frameEnded(const Ogre::FrameEvent&) override
        {
            if (++frames == 5)
                window->writeContentsToFile("frame.png");
            return true;
        }

    private:
        Ogre::RenderWindow*& window;
        int                  frames = 0;
    };

    class BlankApplication : public ExampleApplication
    {
    protected:
        void createScene() override {}
        void createFrameListener() override { root->addFrameListener(&grabber); }

    private:
        FrameGrabber grabber{window};
    };
}

int main()
{
    BlankApplication app;
    try
    {
        app.go();
    }
    catch (const Ogre::Exception& e)
    {
        std::cerr << e.getFullDescription() << "\n";
        return 1;
    }
    return 0;
}
