#include "ExampleLoadingBar.h"
