/*
 * Turns a shader compile failure, which the engine only records on the program and logs, into an
 * exception. The check walks both program managers and names the first program that failed, with
 * its source file.
 */
#include "GuardedPrograms.h"

#include "GuardedFiles.h"

#include <OgreException.h>
#include <OgreGpuProgram.h>
#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgramManager.h>

namespace
{
// The engine records a failed compilation on the program, logs it and
// goes on: the program's material is then drawn blank or replaced.
void requireCompiled(Ogre::ResourceManager& programs)
{
    for (const auto& entry : programs.getResourceIterator())
    {
        // Resources that are not GPU programs, and programs that compiled, are passed over.
        const auto* program = dynamic_cast<const Ogre::GpuProgram*>(entry.second.get());
        if (!program || !program->hasCompileError())
            continue;
        const Ogre::String source = program->getSourceFile().empty()
                                        ? Ogre::String("given inline by its script")
                                        : "in " + GuardedFiles::locatedFile(program->getSourceFile());
        // This throws at the first failed program found, so at most one program is named per call.
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "The shader program " + program->getName() + " does not compile: its source is " + source +
                        ". The compiler's messages are in Ogre.log.",
                    "GuardedPrograms");
    }
}
}

void GuardedPrograms::requireAllCompiled()
{
    // Either manager may not exist yet. Each one is checked only when its singleton is there.
    if (Ogre::GpuProgramManager* programs = Ogre::GpuProgramManager::getSingletonPtr())
        requireCompiled(*programs);
    if (Ogre::HighLevelGpuProgramManager* programs = Ogre::HighLevelGpuProgramManager::getSingletonPtr())
        requireCompiled(*programs);
}
