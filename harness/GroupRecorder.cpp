/*
 * Records each resource-group notification as an event stamped with seconds since start(), and
 * derives durations from the list. stop() undoes only what start() took and does nothing when not
 * listening, so the destructor may call it after an explicit stop. Every callback goes through
 * add(), which stores the event before passing it to onEvent.
 */
#include "GroupRecorder.h"

#include <OgreResource.h>

GroupRecorder::~GroupRecorder()
{
    stop();
}

void GroupRecorder::start(bool withOpenings)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    started = std::chrono::steady_clock::now();
    openings = withOpenings;
    // The loading listener is a single slot, taken only when openings are asked for; the flag lets
    // stop() clear just what this recorder set.
    groups.addResourceGroupListener(this);
    if (openings)
        groups.setLoadingListener(this);
    listening = true;
}

void GroupRecorder::stop()
{
    if (!listening)
        return;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.removeResourceGroupListener(this);
    if (openings)
        groups.setLoadingListener(nullptr);
    listening = false;
}

std::vector<GroupRecorder::Span> GroupRecorder::spans() const
{
    std::vector<Span> found;
    // One span is open at a time: a later start replaces it, and an end with nothing open adds no
    // span.
    const Event* open = nullptr;
    for (const Event& event : events)
    {
        if (event.kind == "load" || event.kind == "stage")
            open = &event;
        else if (open && (event.kind == "load end" || event.kind == "stage end"))
        {
            found.push_back({open->name, event.seconds - open->seconds});
            open = nullptr;
        }
    }
    return found;
}

double GroupRecorder::secondsFromTo(const Event& from, const std::string& lastKind) const
{
    // Searches from the back, so the last event of the kind counts: from at 1.0 s and the last
    // match at 3.5 s gives 2.5 s; no match gives 0.
    for (auto event = events.rbegin(); event != events.rend(); ++event)
        if (event->kind == lastKind)
            return event->seconds - from.seconds;
    return 0;
}

void GroupRecorder::add(const char* kind, const std::string& name, size_t count)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    events.push_back({kind, name, count, seconds});
    // The reference points into events and stays valid only until the next add.
    if (onEvent)
        onEvent(events.back());
}

void GroupRecorder::resourceGroupScriptingStarted(const Ogre::String& group, size_t scriptCount)
{
    add("scripting", group, scriptCount);
}

void GroupRecorder::scriptParseStarted(const Ogre::String& script, bool&)
{
    add("script", script);
}

void GroupRecorder::scriptParseEnded(const Ogre::String& script, bool)
{
    add("script end", script);
}

void GroupRecorder::resourceGroupScriptingEnded(const Ogre::String& group)
{
    add("scripting end", group);
}

void GroupRecorder::resourceGroupLoadStarted(const Ogre::String& group, size_t resourceCount)
{
    add("load", group, resourceCount);
}

void GroupRecorder::resourceLoadStarted(const Ogre::ResourcePtr& resource)
{
    add("resource", resource->getName());
}

void GroupRecorder::resourceLoadEnded()
{
    add("resource end");
}

void GroupRecorder::worldGeometryStageStarted(const Ogre::String& description)
{
    add("stage", description);
}

void GroupRecorder::worldGeometryStageEnded()
{
    add("stage end");
}

void GroupRecorder::resourceGroupLoadEnded(const Ogre::String& group)
{
    add("load end", group);
}

Ogre::DataStreamPtr GroupRecorder::resourceLoading(const Ogre::String& name, const Ogre::String&, Ogre::Resource*)
{
    add("open", name);
    return Ogre::DataStreamPtr();  // the engine opens the file itself
}
