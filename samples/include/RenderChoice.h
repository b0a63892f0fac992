#ifndef RENDER_CHOICE_H
#define RENDER_CHOICE_H

#include <OgreString.h>

#include <vector>

namespace Ogre { class RenderSystem; class Root; }

// The configuration dialog "Rendering Settings" without its window: what
// it offers and what each of the user's changes does to the engine. The
// dialog of each platform (platform/WindowSystem*.cpp) draws it and hands
// it the user's changes; the rules are here, one copy for all of them:
//
// - The render system shown is the root's, or the first when it has none.
// - A row per configuration option of that render system, in its order.
//   A row offers the listed values, and before them a value the option
//   holds that the render system does not list (a saved windowed video
//   mode larger than the screen's, say), which may still be a valid one.
// - No row is empty: an option the render system leaves without a value
//   (a window's colour depth, under wine) is given its first listed value.
// - An option the render system does not let change is a fixed row.
// - Another render system chosen shows its rows; nothing reaches the root
//   before the choice is accepted.
// - A value chosen goes to the render system at once; it may change what
//   other rows offer, so every row is read again. A value it refuses is
//   the problem shown.
// - Accepted, the render system checks its options and, when it takes
//   them, becomes the root's; otherwise its objection is the problem shown
//   and the root keeps what it had.
class RenderChoice
{
public:
    struct Row
    {
        Ogre::String                name;        // the option, the row's label
        std::vector<Ogre::String>   choices;     // what the row offers, in order
        int                         selected;    // the option's value in choices; -1 when it has none
        bool                        fixed;       // the render system does not let it change
    };

    explicit RenderChoice(Ogre::Root& root);

    // What to draw.
    const std::vector<Ogre::RenderSystem*>& systems() const;       // the render systems offered, in order
    size_t                                  systemIndex() const;   // the one shown, in systems()
    const std::vector<Row>&                 rows() const;          // its options
    unsigned                                layout() const;        // changes when the rows' names do: lay them out again
    const Ogre::String&                     problem() const;       // a refused choice; empty when none

    // The user's changes.
    void chooseSystem(size_t index);                               // shows that render system's rows
    void chooseValue(size_t row, const Ogre::String& value);
    bool accept();                                                 // true when the root took the choice

private:
    void readRows();                                               // fills empty options, then reads every row

    Ogre::Root&          root;
    Ogre::RenderSystem*  chosen;         // the render system shown; never null
    std::vector<Row>     shown;          // its rows as last read
    unsigned             layoutCount;    // what layout() answers
    Ogre::String         refusal;        // what problem() answers
};

#endif
