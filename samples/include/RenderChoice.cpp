/*
 * The constructor throws when the root offers no render system. It then shows the root's render
 * system, or the first. Each change of system or value clears the refusal and calls readRows,
 * which fills empty options and rebuilds the rows. layoutCount goes up when the row names differ.
 * accept touches the root only after validation passes.
 */
#include "RenderChoice.h"

#include <OgreException.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>

#include <algorithm>

RenderChoice::RenderChoice(Ogre::Root& root)
    : root(root),
      chosen(root.getRenderSystem()),
      layoutCount(0)
{
    if (root.getAvailableRenderers().empty())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "No render system to configure", "RenderChoice");
    if (!chosen)
        chosen = root.getAvailableRenderers().front();
    readRows();
}

const std::vector<Ogre::RenderSystem*>& RenderChoice::systems() const
{
    return root.getAvailableRenderers();
}

size_t RenderChoice::systemIndex() const
{
    const std::vector<Ogre::RenderSystem*>& all = systems();
    // Gives systems().size() when chosen is not in the list.
    return size_t(std::find(all.begin(), all.end(), chosen) - all.begin());
}

const std::vector<RenderChoice::Row>& RenderChoice::rows() const
{
    return shown;
}

unsigned RenderChoice::layout() const
{
    return layoutCount;
}

const Ogre::String& RenderChoice::problem() const
{
    return refusal;
}

void RenderChoice::chooseSystem(size_t index)
{
    // at throws on a bad index before chosen changes.
    chosen = systems().at(index);
    refusal.clear();
    readRows();
}

void RenderChoice::chooseValue(size_t row, const Ogre::String& value)
{
    refusal.clear();
    try
    {
        // A bad row index throws out_of_range from at, which this catch does not take.
        chosen->setConfigOption(shown.at(row).name, value);
    }
    catch (const Ogre::Exception& e)
    {
        refusal = e.getDescription();
    }
    readRows();
}

bool RenderChoice::accept()
{
    // An empty answer means the options are valid.
    refusal = chosen->validateConfigOptions();
    if (!refusal.empty())
        return false;
    try
    {
        root.setRenderSystem(chosen);
    }
    catch (const Ogre::Exception& e)
    {
        refusal = e.getDescription();
    }
    return refusal.empty();
}

void RenderChoice::readRows()
{
    // Giving one option a value can change others, so each is looked up
    // afresh. One the render system refuses to fill stays without a value
    // and is left to its check when accepted.
    std::vector<Ogre::String> names;
    // The names are copied first because setting an option may change the map while it is being
    // walked.
    for (const auto& entry : chosen->getConfigOptions())
        names.push_back(entry.first);
    for (const Ogre::String& name : names)
    {
        const Ogre::ConfigOptionMap& options = chosen->getConfigOptions();
        auto option = options.find(name);
        // Skips options that vanished, already hold a value, or list nothing to give.
        if (option == options.end() || !option->second.currentValue.empty() ||
            option->second.possibleValues.empty())
            continue;
        try
        {
            chosen->setConfigOption(name, option->second.possibleValues.front());
        }
        catch (const Ogre::Exception&)
        {
        }
    }

    std::vector<Row> rows;
    for (const auto& entry : chosen->getConfigOptions())
    {
        const Ogre::ConfigOption& option = entry.second;
        Row row{entry.first, option.possibleValues, -1, option.immutable};
        // With choices {"800 x 600", "1024 x 768"} and a held "3840 x 2160", the row becomes
        // {"3840 x 2160", "800 x 600", "1024 x 768"} with selected 0. An empty value stays
        // unlisted with -1.
        auto listed = std::find(row.choices.begin(), row.choices.end(), option.currentValue);
        if (listed != row.choices.end())
            row.selected = int(listed - row.choices.begin());
        else if (!option.currentValue.empty())
        {
            row.choices.insert(row.choices.begin(), option.currentValue);
            row.selected = 0;
        }
        rows.push_back(std::move(row));
    }

    auto sameName = [](const Row& a, const Row& b) { return a.name == b.name; };
    // The four-iterator equal also compares lengths. The first read, against an empty shown,
    // always differs, so layoutCount goes from 0 to 1.
    if (!std::equal(rows.begin(), rows.end(), shown.begin(), shown.end(), sameName))
        ++layoutCount;
    shown = std::move(rows);
}
