#include "parser/RepParser.h"
// stub: replaced by the reader
