#pragma once
#include <string>
#include <vector>

#include "parser/RepParser.h"

namespace kolvex {

class TQRep;

// A readable account of a report as read: settings, bands with their kinds
// and indexes, fields with kinds, names, sizes and formats, and the reader's notes.
std::string DescribeReport(const TQRep& report, const std::vector<ReadNote>& notes);

}  // namespace kolvex
