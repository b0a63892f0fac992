#ifndef GUARDED_SCRIPTS_H
#define GUARDED_SCRIPTS_H

#include <OgreString.h>

// Scripts (materials, particles, overlays, fonts, compositors) are checked
// before the engine acts on them. The engine is built with its assertions
// on: a value it does not expect, such as a negative particle size or an
// emitter's speed that is not a number, would abort the program. Every
// number a script gives is checked for being finite and within the limits
// of InputLimits.h, some against the narrower range the engine accepts for
// that key (compared in single precision, as the engine holds it), and
// refused with the script's file, line, key and value. Before the engine
// expands them, a script's variables, imports and inheritance are held to
// limits too: each can make its compiler descend without end or copy the
// script many times over.
namespace GuardedScripts
{
    // Fails, naming `file` and the line, when blocks nest deeper than
    // InputLimits::DEEPEST_SCRIPT_NESTING in `text`: the engine's compiler
    // would descend until its stack runs out.
    void requireShallowNesting(const Ogre::String& file, const Ogre::String& text);

    // Does `file` name a script that the engine's script compiler reads?
    bool isScript(const Ogre::String& file);

    // From now on every script is checked after the engine has parsed it
    // (its variables, imports and inheritance before the engine expands
    // them) and before it is applied. Call it after the engine root is made and
    // before the resource groups are initialised.
    void guardScriptValues();

    // What a program asks the engine for by a name that a script defines.
    enum class Defined { PARTICLE_TEMPLATE, MATERIAL, OVERLAY, OVERLAY_ELEMENT };

    // Fails, in words a user understands, when no script has defined
    // `name` as a `kind`: the engine's own message names neither the file
    // that should define it nor the right one of the files it read last.
    // `file` is the script the program expects to define it.
    void requireDefined(Defined kind, const Ogre::String& name, const Ogre::String& file);
}

#endif
