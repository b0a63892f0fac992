// The statistics captions written after every frame, from frame figures
// chosen by the test, and what happens when the overlay lacks elements.

#include "ListenerHarness.h"

#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <map>

namespace
{
    // The overlay element names the listener writes to. TextElements creates one TextArea under
    // each name so the listener can find them.
    const char* const elementNames[] = {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps",
                                        "Core/NumTris", "Core/NumBatches", "Core/DebugText"};

    // The sentinel caption that tells an element the listener wrote from one it skipped.
    const Ogre::String untouched = "untouched";

    // A render window that only holds the frame figures the test chose.
    class StatisticsWindow : public Ogre::RenderWindow
    {
    public:
        // Storing the chosen figures in the base class's statistics lets the listener read them
        // from this window. The remaining overrides do nothing.
        explicit StatisticsWindow(const FrameStats& stats) { mStats = stats; }

        void create(const Ogre::String&, unsigned int, unsigned int, bool,
                    const Ogre::NameValuePairList*) override {}
        void destroy() override {}
        void resize(unsigned int, unsigned int) override {}
        void reposition(int, int) override {}
        bool isClosed() const override { return false; }
        void copyContentsToMemory(const Ogre::Box&, const Ogre::PixelBox&, FrameBuffer) override {}
        bool requiresTextureFlipping() const override { return false; }
    };

    Ogre::RenderTarget::FrameStats figures(float last, float avg, float best, float worst,
                                           unsigned long bestTime, unsigned long worstTime,
                                           size_t triangles, size_t batches)
    {
        // Value-initialised, so any field not set below is zero.
        Ogre::RenderTarget::FrameStats stats{};
        stats.lastFPS = last;
        stats.avgFPS = avg;
        stats.bestFPS = best;
        stats.worstFPS = worst;
        stats.bestFrameTime = bestTime;
        stats.worstFrameTime = worstTime;
        stats.triangleCount = triangles;
        stats.batchCount = batches;
        return stats;
    }

    // The overlay's text elements, all but one optionally, each holding
    // the caption "untouched" until the listener writes it.
    class TextElements
    {
    public:
        // The default empty name matches no element, so all seven are created.
        explicit TextElements(const std::string& missing = "")
        {
            for (const char* name : elementNames)
                if (name != missing)
                    created.push_back(Ogre::OverlayManager::getSingleton().createOverlayElement("TextArea", name));
            for (Ogre::OverlayElement* element : created)
                element->setCaption(untouched);
        }
        // Destroys only what this object created, so the next test can create elements under the
        // same names again.
        ~TextElements()
        {
            for (Ogre::OverlayElement* element : created)
                Ogre::OverlayManager::getSingleton().destroyOverlayElement(element);
        }

        // Keyed by element name, so the comparison does not depend on creation order, and a
        // missing element is simply absent from the map.
        std::map<std::string, std::string> captions() const
        {
            std::map<std::string, std::string> result;
            for (Ogre::OverlayElement* element : created)
                result[element->getName()] = element->getCaption().asUTF8();
            return result;
        }

    private:
        std::vector<Ogre::OverlayElement*> created;
    };

    // Counts the engine log lines written while it exists.
    class LogLines : public Ogre::LogListener
    {
    public:
        // Listens only between construction and destruction, so count covers just the frames of
        // one test.
        LogLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
        ~LogLines() { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
        void messageLogged(const Ogre::String&, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
        {
            ++count;
        }
        int count = 0;
    };
}

class Statistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        listener = std::make_unique<ProbeListener>(TestEngine::app().window, TestEngine::app().camera);
    }

    void TearDown() override { listener.reset(); }

    // One frame's end with these figures in the window's statistics.
    bool frameEnded(const Ogre::RenderTarget::FrameStats& stats)
    {
        StatisticsWindow figures(stats);
        Ogre::RenderWindow* realWindow = listener->window;
        listener->window = &figures;
        // Both frame times are zero; only the window's figures matter here.
        bool result = listener->frameEnded(Ogre::FrameEvent{0, 0});
        listener->window = realWindow;
        return result;
    }

    std::unique_ptr<ProbeListener> listener;
};

struct CaptionCase : NamedCase
{
    Ogre::RenderTarget::FrameStats stats;
    std::string debugText;
    std::map<std::string, std::string> captions;
};

class Captions : public Statistics, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, WrittenAfterTheFrame)
{
    TextElements elements;
    // Set before the frame, since the DebugText caption is expected to equal this text.
    listener->debugText = GetParam().debugText;
    EXPECT_TRUE(frameEnded(GetParam().stats));
    EXPECT_EQ(elements.captions(), GetParam().captions);
}

// In TypicalFrame, 59.94006 prints as 59.9401 (six significant digits), and the best and worst
// frame times follow the rates with " ms" appended.
INSTANTIATE_TEST_SUITE_P(Statistics, Captions, ::testing::Values(
    CaptionCase{"TypicalFrame", figures(59.94006f, 60, 60, 12.5f, 16, 80, 0, 3), "", {
        {"Core/AverageFps", "Average FPS: 60"},
        {"Core/CurrFps",    "Current FPS: 59.9401"},
        {"Core/BestFps",    "Best FPS: 60 16 ms"},
        {"Core/WorstFps",   "Worst FPS: 12.5 80 ms"},
        {"Core/NumTris",    "Triangle Count: 0"},
        {"Core/NumBatches", "Batch Count: 3"},
        {"Core/DebugText",  ""}}},
    // Six significant digits at most, in general notation; whole numbers
    // as plain digits without grouping.
    CaptionCase{"ExtremeFigures", figures(1234567.0f, 0.000123456789f, 100000, 0, 0, 4294967295ul,
                                          12345678, 1000000), "Saved: screenshot_1.png", {
        {"Core/AverageFps", "Average FPS: 0.000123457"},
        {"Core/CurrFps",    "Current FPS: 1.23457e+06"},
        {"Core/BestFps",    "Best FPS: 100000 0 ms"},
        {"Core/WorstFps",   "Worst FPS: 0 4294967295 ms"},
        {"Core/NumTris",    "Triangle Count: 12345678"},
        {"Core/NumBatches", "Batch Count: 1000000"},
        {"Core/DebugText",  "Saved: screenshot_1.png"}}}),
    CaseName());

struct MissingCase : NamedCase
{
    std::string missing;                       // the element the overlay lacks
    std::set<std::string> updated;             // the captions still written
};

class MissingElement : public Statistics, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingElement, LaterCaptionsOfTheFrameAreSkippedSilently)
{
    TextElements elements(GetParam().missing);
    listener->debugText = "debug";
    LogLines log;
    // A second frame checks that a missing element stays harmless when it is met again: each frame
    // must return true, throw nothing and write no log line.
    for (int frame = 0; frame < 2; ++frame)
    {
        bool result = false;
        EXPECT_NO_THROW(result = frameEnded(figures(30, 30, 30, 30, 33, 33, 10, 2)));
        EXPECT_TRUE(result);
    }
    EXPECT_EQ(log.count, 0);

    for (const auto& [name, caption] : elements.captions())
    {
        SCOPED_TRACE(name);
        // A caption must have changed from the sentinel exactly when its name is in the expected
        // set.
        EXPECT_EQ(caption != untouched, GetParam().updated.count(name) == 1) << caption;
    }
}

const std::set<std::string> frameRates = {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps"};

// The expectations treat the four frame rates as one group, written completely or not at all,
// followed by triangles, batches and debug text. The first missing element stops every caption
// after it: without NumTris, only the four rates are written.
INSTANTIATE_TEST_SUITE_P(Statistics, MissingElement, ::testing::Values(
    MissingCase{"None", "", {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps",
                             "Core/NumTris", "Core/NumBatches", "Core/DebugText"}},
    MissingCase{"CurrFps", "Core/CurrFps", {}},
    MissingCase{"AverageFps", "Core/AverageFps", {}},
    MissingCase{"WorstFps", "Core/WorstFps", {}},
    MissingCase{"NumTris", "Core/NumTris", frameRates},
    MissingCase{"NumBatches", "Core/NumBatches",
                {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps", "Core/NumTris"}},
    MissingCase{"DebugText", "Core/DebugText", {"Core/AverageFps", "Core/CurrFps", "Core/BestFps",
                                                 "Core/WorstFps", "Core/NumTris", "Core/NumBatches"}}),
    CaseName());
