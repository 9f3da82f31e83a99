#include "model/RepDef.h"
// stub: replaced by the record store
