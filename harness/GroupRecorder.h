#ifndef GROUP_RECORDER_H
#define GROUP_RECORDER_H

#include <OgreResourceGroupManager.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Every notification of the resource groups, in order, with the time it
// came: what a loading screen sees. It listens from start() to stop() (or
// its end); with openings asked for, it notes each resource file the
// engine opens as well.
class GroupRecorder : public Ogre::ResourceGroupListener, public Ogre::ResourceLoadingListener
{
public:
    struct Event
    {
        std::string kind;      // "scripting", "script", "script end", "scripting end", "load",
                               // "resource", "resource end", "load end", "stage", "stage end", "open"
        std::string name;      // group, script, resource, stage or file; empty when the callback has none
        size_t      count;     // scripts or resources a group announces; 0 for other callbacks
        double      seconds;   // since start()
    };

    // A group load or a world-geometry stage, from its start to its end.
    struct Span
    {
        std::string name;      // group or stage
        double      seconds;
    };

    ~GroupRecorder() override;

    void start(bool openings = false);  // openings: also the files opened (takes the loading listener)
    void stop();

    std::vector<Span> spans() const;    // the group loads and stages, in order
    double secondsFromTo(const Event& from, const std::string& lastKind) const;  // to the last event of a kind

    std::vector<Event>                 events;
    std::function<void(const Event&)>  onEvent;   // called after each event is recorded

    void resourceGroupScriptingStarted(const Ogre::String& group, size_t scriptCount) override;
    void scriptParseStarted(const Ogre::String& script, bool& skip) override;
    void scriptParseEnded(const Ogre::String& script, bool skipped) override;
    void resourceGroupScriptingEnded(const Ogre::String& group) override;
    void resourceGroupLoadStarted(const Ogre::String& group, size_t resourceCount) override;
    void resourceLoadStarted(const Ogre::ResourcePtr& resource) override;
    void resourceLoadEnded() override;
    void worldGeometryStageStarted(const Ogre::String& description) override;
    void worldGeometryStageEnded() override;
    void resourceGroupLoadEnded(const Ogre::String& group) override;
    Ogre::DataStreamPtr resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                        Ogre::Resource* resource) override;

private:
    void add(const char* kind, const std::string& name = std::string(), size_t count = 0);

    std::chrono::steady_clock::time_point started;
    bool listening = false;
    bool openings = false;
};

#endif
