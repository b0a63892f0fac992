#ifndef GUARDED_VIDEO_MODE_H
#define GUARDED_VIDEO_MODE_H

namespace Ogre { class Root; }

// Checks the video mode chosen for the render window (in the dialog, or
// saved in ogre.cfg) before the window is made: the window system answers
// a nonsensical or enormous size by ending the program or by a crash.
// A mode that makes no sense (not a size, below 320 x 240, beyond the
// largest window; InputLimits.h) fails with a message that names the mode
// and what to do; a window larger than the screen shrinks to fit it. (In
// full screen the render system keeps to the modes the screen offers.) Every way of opening the
// window on the chosen settings calls this first.
void requireUsableVideoMode(Ogre::Root& root);

// Before the configuration dialog: a saved video mode that makes no sense
// (as above) is replaced by the first the render system lists, with a
// warning in the log, so that the dialog shows a mode it can use and
// Accept saves what it shows.
void offerUsableVideoMode(Ogre::Root& root);

#endif
