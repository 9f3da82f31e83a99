#include "engine/ReportRun.h"
// stub: replaced by the run
