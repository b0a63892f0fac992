#include "TerrainEngine.h"
