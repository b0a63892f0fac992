// The configuration dialog's rules without its window (RenderChoice): the
// choices it offers and what a change does to the render systems and the
// engine root. On the engine's own OpenGL and OpenGL 3+ render systems,
// with their options set beforehand as a saved ogre.cfg would leave them.
#include "RenderChoice.h"
#include "TestEngine.h"
#include "TestWorkspace.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    const char* const GL  = "OpenGL Rendering Subsystem";      // the first the root offers
    const char* const GL3 = "OpenGL 3+ Rendering Subsystem";

    struct SavedOption
    {
        const char* system;
        const char* option;
        const char* value;
    };

    // A row the dialog is to show: its value (empty for none) and the first
    // of its choices (nullptr: any). A row that must not be there has a
    // null value.
    struct ExpectedRow
    {
        const char* name;
        const char* value;
        const char* firstChoice;
        bool        fixed;
    };

    struct ChoiceCase : NamedCase
    {
        const char*                         rootSystem;   // the root's before the dialog; nullptr for none
        std::vector<SavedOption>            saved;        // set before the dialog opens
        std::function<bool(RenderChoice&)>  user;         // what the user does; false when it failed
        const char*                         shownSystem;  // the render system shown afterwards
        std::vector<ExpectedRow>            rows;
        SavedOption                         held;         // what the render system then holds; null option: nothing
        bool                                laidOutAgain; // the rows' names changed under the user's action
        const char*                         rootAfter;    // the root's render system afterwards; nullptr for none
    };

    Ogre::RenderSystem* systemNamed(Ogre::Root& root, const char* name)
    {
        Ogre::RenderSystem* system = root.getRenderSystemByName(name);
        if (!system)
            throw std::runtime_error(std::string("no render system ") + name);
        return system;
    }

    size_t indexOf(RenderChoice& choice, const char* name)
    {
        for (size_t i = 0; i < choice.systems().size(); ++i)
            if (choice.systems()[i]->getName() == name)
                return i;
        throw std::runtime_error(std::string("the dialog offers no ") + name);
    }

    size_t rowOf(const RenderChoice& choice, const char* name)
    {
        for (size_t i = 0; i < choice.rows().size(); ++i)
            if (choice.rows()[i].name == name)
                return i;
        throw std::runtime_error(std::string("the dialog shows no row ") + name);
    }

    std::string shownValue(const RenderChoice::Row& row)
    {
        return row.selected < 0 ? std::string() : row.choices.at(size_t(row.selected));
    }

    bool nothing(RenderChoice&) { return true; }

    const ChoiceCase choiceCases[] = {
        {{"NoChoiceYetShowsTheFirstRenderSystem"}, nullptr, {}, nothing, GL,
         {{"Full Screen", "No", "No", false}, {"Reversed Z-Buffer", nullptr, nullptr, false}},
         {}, false, nullptr},
        {{"TheRootsRenderSystemIsShown"}, GL3, {}, nothing, GL3,
         {{"Reversed Z-Buffer", "No", "No", false}, {"Fixed Pipeline Enabled", nullptr, nullptr, false}},
         {}, false, GL3},
        {{"ASavedValueTheSystemDoesNotListIsOfferedFirst"}, GL, {{GL, "Video Mode", "1234 x 567"}}, nothing, GL,
         {{"Video Mode", "1234 x 567", "1234 x 567", false}},
         {GL, "Video Mode", "1234 x 567"}, false, GL},
        {{"AnOptionWithoutValueGetsItsFirstListedOne"}, GL, {{GL, "VSync", ""}}, nothing, GL,
         {{"VSync", "No", "No", false}},
         {GL, "VSync", "No"}, false, GL},
        {{"AnOptionTheSystemKeepsIsFixed"}, GL, {}, nothing, GL,
         {{"RTT Preferred Mode", "FBO", "FBO", true}, {"VSync", "Yes", "No", false}},
         {}, false, GL},
        {{"AValueChosenReachesTheSystemNotTheRoot"}, nullptr, {{GL, "VSync", "Yes"}},
         [](RenderChoice& choice) { choice.chooseValue(rowOf(choice, "VSync"), "No"); return true; }, GL,
         {{"VSync", "No", "No", false}},
         {GL, "VSync", "No"}, false, nullptr},
        {{"AnotherSystemShowsItsRowsFilledTheRootKeepsItsOwn"}, GL, {{GL3, "Separate Shader Objects", ""}},
         [](RenderChoice& choice) { choice.chooseSystem(indexOf(choice, GL3)); return true; }, GL3,
         {{"Separate Shader Objects", "No", "No", false}, {"Fixed Pipeline Enabled", nullptr, nullptr, false}},
         {GL3, "Separate Shader Objects", "No"}, true, GL},
        {{"AcceptedTheShownSystemBecomesTheRoots"}, GL, {},
         [](RenderChoice& choice) {
             choice.chooseSystem(indexOf(choice, GL3));
             choice.chooseValue(rowOf(choice, "Reversed Z-Buffer"), "Yes");
             return choice.accept();
         },
         GL3, {{"Reversed Z-Buffer", "Yes", "No", false}},
         {GL3, "Reversed Z-Buffer", "Yes"}, true, GL3},
    };

    class RenderChoiceRules : public ::testing::TestWithParam<ChoiceCase>
    {
    protected:
        static void SetUpTestSuite() { workspace = std::make_unique<TestWorkspace>("render-choice"); }
        static void TearDownTestSuite() { workspace.reset(); }

        // A root of its own for every case, with the two render systems.
        void SetUp() override
        {
            root = std::make_unique<Ogre::Root>("", "", "Ogre.log");
            root->loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/RenderSystem_GL");
            root->loadPlugin(std::string(OGRE_PLUGIN_FOLDER) + "/RenderSystem_GL3Plus");
        }
        void TearDown() override { root.reset(); }

        static std::unique_ptr<TestWorkspace> workspace;
        std::unique_ptr<Ogre::Root>           root;
    };
    std::unique_ptr<TestWorkspace> RenderChoiceRules::workspace;

    TEST_P(RenderChoiceRules, Hold)
    {
        const ChoiceCase& c = GetParam();
        if (c.rootSystem)
            root->setRenderSystem(systemNamed(*root, c.rootSystem));
        for (const SavedOption& saved : c.saved)
            systemNamed(*root, saved.system)->setConfigOption(saved.option, saved.value);

        RenderChoice choice(*root);
        const unsigned layoutBefore = choice.layout();
        ASSERT_TRUE(c.user(choice)) << choice.problem();

        EXPECT_EQ(choice.systems()[choice.systemIndex()]->getName(), c.shownSystem);
        EXPECT_EQ(choice.problem(), "");
        EXPECT_EQ(choice.layout() != layoutBefore, c.laidOutAgain);
        for (const ExpectedRow& expected : c.rows)
        {
            SCOPED_TRACE(expected.name);
            if (!expected.value)
            {
                EXPECT_THROW(rowOf(choice, expected.name), std::runtime_error);
                continue;
            }
            const RenderChoice::Row& row = choice.rows()[rowOf(choice, expected.name)];
            EXPECT_EQ(shownValue(row), expected.value);
            if (expected.firstChoice)
                EXPECT_EQ(row.choices.front(), expected.firstChoice);
            EXPECT_EQ(row.fixed, expected.fixed);
        }
        if (c.held.option)
            EXPECT_EQ(systemNamed(*root, c.held.system)->getConfigOptions().at(c.held.option).currentValue,
                      c.held.value);
        EXPECT_EQ(root->getRenderSystem() ? root->getRenderSystem()->getName() : "",
                  c.rootAfter ? c.rootAfter : "");
    }
    INSTANTIATE_TEST_SUITE_P(Dialog, RenderChoiceRules, ::testing::ValuesIn(choiceCases), CaseName());

    // Whatever state the render systems are in, the dialog shows every
    // option of the one shown, in its order, each with a value among its
    // choices and no choice twice.
    TEST_F(RenderChoiceRules, EveryOptionIsARowWithAValue)
    {
        systemNamed(*root, GL)->setConfigOption("Video Mode", "");
        systemNamed(*root, GL)->setConfigOption("Full Screen", "Maybe");
        RenderChoice choice(*root);
        for (const char* system : {GL, GL3})
        {
            SCOPED_TRACE(system);
            choice.chooseSystem(indexOf(choice, system));
            const Ogre::ConfigOptionMap& options = systemNamed(*root, system)->getConfigOptions();
            ASSERT_EQ(choice.rows().size(), options.size());
            size_t i = 0;
            for (const auto& option : options)
            {
                const RenderChoice::Row& row = choice.rows()[i++];
                EXPECT_EQ(row.name, option.first);
                ASSERT_GE(row.selected, 0) << row.name;
                EXPECT_EQ(shownValue(row), option.second.currentValue) << row.name;
                std::vector<Ogre::String> sorted = row.choices;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << row.name;
            }
        }
    }

    TEST(RenderChoiceWithoutSystems, IsRefused)
    {
        TestWorkspace folder("render-choice-none");
        Ogre::Root root("", "", "Ogre.log");
        try
        {
            RenderChoice choice(root);
            FAIL() << "a dialog without render systems";
        }
        catch (const Ogre::Exception& e)
        {
            EXPECT_EQ(e.getDescription(), "No render system to configure");
        }
    }
}
