#include "lib/Masks.h"
// stub
