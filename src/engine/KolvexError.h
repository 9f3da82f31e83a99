#pragma once
// The library's error lives in the base layer, below the engine.
#include "base/KolvexError.h"
