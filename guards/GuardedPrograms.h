#ifndef GUARDED_PROGRAMS_H
#define GUARDED_PROGRAMS_H

// A shader program that does not compile leaves the engine drawing its
// material blank or with a stand-in, and only Ogre.log says why. A program
// compiles when it loads: while its script is read when the script gives
// it default parameters, at its material's first use otherwise.
namespace GuardedPrograms
{
    // Fails with the first loaded program whose compilation failed, naming
    // it and its source file. Cheap enough for every frame (a walk over the
    // few programs there are): the render loop calls it for programs
    // first loaded by the frame that draws them.
    void requireAllCompiled();
}

#endif
