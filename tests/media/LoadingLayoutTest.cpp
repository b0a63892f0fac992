// The loading bar is started after "Bootstrap" with a count of script
// groups and a script share (FlightTuning.h): each group that announces n
// scripts gets n equal steps of its part of that share, and a group that
// announces none gets none. So the groups after "Bootstrap" must parse
// scripts in exactly that many groups, each announcing as many scripts as
// it parses, for the script phase to fill exactly its share of the bar.

#include "FlightTuning.h"
#include "MediaEngine.h"

#include <gmock/gmock.h>

#include <iostream>

namespace
{
    const double barWidth = 400.0;     // any width; the bar's steps scale with it
    const double scriptShare = FlightTuning::loadingScriptShare;
    const int    scriptGroupCount = FlightTuning::loadingScriptGroups;

    // Prints what the engine reported, one group per line, for the record.
    void printInitialisation(const std::vector<GroupRecorder::Event>& events)
    {
        for (const GroupRecorder::Event& e : events)
            if (e.kind == "scripting")
                std::cout << "  scripting " << e.name << ": " << e.count << " announced\n";
            else if (e.kind == "script end")
                std::cout << "    parsed " << e.name << "\n";
            else if (e.kind != "script" && e.kind != "scripting end")
                std::cout << "  " << e.kind << " " << e.name << "\n";
    }
}

TEST(LoadingLayout, scriptPhaseAfterBootstrapFillsExactlyItsShare)
{
    const std::vector<GroupRecorder::Event>& events = MediaEngine::initialisation();
    printInitialisation(events);

    std::vector<std::string> groupsWithScripts;
    double fill = 0.0;
    double step = 0.0;
    size_t announced = 0;
    size_t parsed = 0;
    std::string group;
    for (const GroupRecorder::Event& e : events)
    {
        if (e.kind == "scripting")
        {
            group = e.name;
            announced = e.count;
            parsed = 0;
            step = announced ? scriptShare * barWidth / announced / scriptGroupCount : 0.0;
            if (announced)
                groupsWithScripts.push_back(group);
        }
        else if (e.kind == "script end")
        {
            ++parsed;
            fill += step;
        }
        else if (e.kind == "script")
        {
            continue;
        }
        else if (e.kind == "scripting end")
        {
            EXPECT_EQ(announced, parsed) << "group " << group << " parsed a different number of scripts than it announced";
        }
        else
        {
            ADD_FAILURE() << "initialising the groups reported " << e.kind << " " << e.name
                          << "; the loading phase belongs to the terrain build alone";
        }
    }

    EXPECT_THAT(groupsWithScripts, ::testing::UnorderedElementsAre("General", "Vorlan"));
    EXPECT_NEAR(scriptShare * barWidth, fill, 1e-6);
}

TEST(LoadingLayout, bootstrapIsInitialisedBeforeTheOthersAndAlone)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    EXPECT_TRUE(groups.isResourceGroupInitialised("Bootstrap"));
    for (const GroupRecorder::Event& e : MediaEngine::initialisation())
        EXPECT_NE("Bootstrap", e.name) << e.kind;
    for (const char* script : {"loading.overlay", "loading.material", "loading.fontdef"})
        EXPECT_EQ("Bootstrap", groups.findGroupContainingResource(script)) << script;
}
