#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kolvex::tool {

struct DataMember;

// A document's data as the JSON file gives it. Scalars are kept as the text a
// field receives: strings as they are, numbers as written in the file (1.50
// stays 1.50), true and false as words, null as the empty text.
struct DataNode {
  enum class Kind { kText, kObject, kList };
  Kind kind = Kind::kText;
  std::string text;                 // kText
  std::vector<DataMember> members;  // kObject, in the file's order
  std::vector<DataNode> items;      // kList
};

struct DataMember {
  std::string key;
  DataNode value;
};

// Throws ToolError naming where the text stops being JSON.
DataNode ReadDataText(std::string_view json);
// "-" reads standard input.
DataNode ReadDataFile(const std::string& path);

}  // namespace kolvex::tool
