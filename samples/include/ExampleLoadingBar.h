#ifndef EXAMPLE_LOADING_BAR_H
#define EXAMPLE_LOADING_BAR_H
// Placeholder; the loading bar replaces this file.
#endif
