/*
 * Frame listener callbacks and Drawing scopes count nested frames under one mutex, and a watcher
 * thread wakes every second, or when the destructor sets stopping, to compare the outermost
 * frame's start with the bound. A frame over the bound goes to endHungProgram, which writes to
 * standard error and the log, runs the last-words action and ends the process. Teardown must clear
 * running and remove the listener before it stops and joins the thread.
 */
#include "FrameWatchdog.h"

#include "GuardedFiles.h"
#include "platform/WindowSystem.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <cstdio>

namespace
{
const std::chrono::seconds LOOK_EVERY(1);   // between the watching thread's looks
const int HUNG_STATUS = 1;                   // the exit status of a program ended for a hung frame
}

FrameWatchdog* FrameWatchdog::running = nullptr;

FrameWatchdog::FrameWatchdog(Ogre::Root& root, std::chrono::seconds bound)
    : root(windowSystem::threadsToSpare() ? &root : nullptr), bound(bound)
{
    // Without a thread to spare, root stays null: nothing is registered here, and the destructor
    // does nothing.
    if (!this->root)
        return;
    this->root->addFrameListener(this);
    watcher = std::thread([this] { watch(); });
    running = this;
}

FrameWatchdog::~FrameWatchdog()
{
    if (!root)
        return;
    // Cleared first, so a Drawing made from now on no longer reaches a watchdog that is going
    // away.
    running = nullptr;
    root->removeFrameListener(this);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so the wait's predicate in watch() cannot miss it.
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
}

void FrameWatchdog::beforeEnding(std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(mutex);
    lastWords = std::move(action);
}

FrameWatchdog::Drawing::Drawing()
{
    if (running)
        running->begin();
}

FrameWatchdog::Drawing::~Drawing()
{
    if (running)
        running->end();
}

bool FrameWatchdog::frameStarted(const Ogre::FrameEvent&)
{
    begin();
    return true;
}

bool FrameWatchdog::frameEnded(const Ogre::FrameEvent&)
{
    end();
    return true;
}

void FrameWatchdog::begin()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the outermost begin sets the time: with a Drawing inside an engine frame, the count
    // goes 0 to 1 (time set) and then 1 to 2 (time kept).
    if (drawing++ == 0)
        since = Clock::now();
}

void FrameWatchdog::end()
{
    std::lock_guard<std::mutex> lock(mutex);
    // An end with no matching begin leaves the count at zero instead of making it negative.
    if (drawing > 0)
        --drawing;
}

void FrameWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for returns true only once stopping is set. Otherwise it times out after a second, and
    // the check below runs with the mutex held.
    while (!wake.wait_for(lock, LOOK_EVERY, [this] { return stopping; }))
    {
        // With a 30 s bound, a frame begun at t is caught at the first look after t+30, so up to a
        // second late.
        if (drawing > 0 && Clock::now() - since > bound)
            endHungProgram();
    }
}

void FrameWatchdog::endHungProgram()
{
    const Ogre::String lastFile = GuardedFiles::lastFileOpenedByAnyThread();
    const Ogre::String text =
        "A frame has taken more than " + std::to_string(bound.count()) +
        " s: the program ends. The last file read was " +
        (lastFile.empty() ? Ogre::String("none") : GuardedFiles::quoted(lastFile, 200)) +
        "; a shader or a texture may ask more of the renderer than it can give.";
    // Standard error first: it needs nothing the stuck thread may hold.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    const bool consoleHasIt = true;
    // The third argument keeps the log from echoing to the console, which already has the text
    // from standard error.
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_CRITICAL, consoleHasIt);
    if (lastWords)
    {
        try
        {
            lastWords();
        }
        catch (...)
        {
            // The program ends as it must, whatever could not be saved.
        }
    }
    // The mutex is still held and the stuck thread cannot be joined, so the process ends here
    // without returning to watch().
    windowSystem::endAtOnce(HUNG_STATUS);
}
