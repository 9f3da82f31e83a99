#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataDocument.h"
#include "ReportShape.h"

namespace kolvex::tool {

// One AgrItem call.
struct FeedValue {
  int32_t band = 0;
  int32_t item = 0;
  std::string value;   // in the library's code page
  uint32_t place = 0;  // FeedPlan::places: the record or band object it came from
};

// The AgrItem calls that give the library a document, in order: a record's
// fields by item index, records in the file's order, the records of a
// detail record's sub-detail bands right after it, in the order the run
// reads them.
struct FeedPlan {
  std::vector<FeedValue> values;
  std::vector<std::string> places;  // "LINEA[2]", "LINEA[2].LOTES[0]", "CABECERA"

  // "LINEA[2].ARTICULO", for messages.
  std::string Where(const FeedValue& value, const ReportShape& shape) const;
};

struct FeedOptions {
  std::string definition;  // named in messages
  bool utf8 = false;       // values go as they are; else converted to Windows-1252
  // A picture's relative file name is taken from here, where the data file
  // lies, so that data and pictures travel together; empty: the current directory.
  std::string pictureDirectory;
  std::function<void(const std::string&)> warn;
};

// Throws ToolError naming the band, field or record that does not fit the report.
FeedPlan PlanFeed(const DataNode& data, const ReportShape& shape, const FeedOptions& options);

}  // namespace kolvex::tool
