/*
 * Reads JSON text into a DataNode tree through the parser's event interface. ReadDataFile gathers
 * the whole input and hands it to ReadDataText, which runs a TreeBuilder over it and takes the
 * finished root. The builder keeps a stack of the containers still open; a finished value goes to
 * the innermost one, or becomes the root when none is open. A handler that returns false stops the
 * parse, with the reason left in the builder for the ToolError.
 */
#include "DataDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ToolError.h"

namespace kolvex::tool {
namespace {

// Deeper data than any document needs would only serve to exhaust the stack
// of whatever walks the tree.
constexpr std::size_t kMaxDepth = 64;

// Builds the tree from the parser's events; the events carry each number's
// text as written, which a parsed json value would lose.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return Add(DataNode{}); }
  bool boolean(bool value) { return Add(Text(value ? "true" : "false")); }
  bool number_integer(json::number_integer_t value) { return Add(Text(std::to_string(value))); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(Text(std::to_string(value))); }
  // The parsed double is ignored in favour of the written text, so 1.50 does not turn into 1.5.
  bool number_float(json::number_float_t, const json::string_t& written) {
    return Add(Text(written));
  }
  bool string(json::string_t& value) { return Add(Text(std::move(value))); }
  bool binary(json::binary_t&) {
    error_ = "los valores binarios no son texto JSON";
    return false;
  }
  bool start_object(std::size_t) { return Open(DataNode::Kind::kObject); }
  bool key(json::string_t& name) {
    // The name waits here until its value is complete, which for an object or a list means after
    // all its contents.
    keys_.back() = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(DataNode::Kind::kList); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 2, column 7: ..."
    std::string text = e.what();
    // Drops the library's bracketed prefix, so the message starts at "parse error at line ...".
    if (auto close = text.find("] "); text.rfind("[json.", 0) == 0 && close != std::string::npos)
      text.erase(0, close + 2);
    error_ = text;
    return false;
  }

  // Moves the tree out, so it is to be called once, after a parse that succeeded.
  DataNode TakeRoot() { return std::move(root_); }
  const std::string& Error() const { return error_; }

 private:
  static DataNode Text(std::string text) {
    DataNode node;
    node.text = std::move(text);
    return node;
  }

  // With 64 containers open the next one is refused. Lists get a key slot as well, which keeps
  // both stacks the same height.
  bool Open(DataNode::Kind kind) {
    if (open_.size() >= kMaxDepth) {
      error_ = "valores anidados en mas de " + std::to_string(kMaxDepth) + " niveles";
      return false;
    }
    open_.emplace_back();
    open_.back().kind = kind;
    keys_.emplace_back();
    return true;
  }

  bool Close() {
    DataNode done = std::move(open_.back());
    open_.pop_back();
    // The closed container's key slot must go before Add runs, since Add takes the name from the
    // parent's slot at the back.
    keys_.pop_back();
    return Add(std::move(done));
  }

  // For {"A": [1]}, the 1 goes into the open list, the closed list into the object as member "A",
  // and the closed object becomes the root.
  bool Add(DataNode node) {
    if (open_.empty()) {
      root_ = std::move(node);
    } else if (open_.back().kind == DataNode::Kind::kObject) {
      // No search for an earlier member of the same name: a repeated key gives two members, in the
      // file's order.
      open_.back().members.push_back(DataMember{std::move(keys_.back()), std::move(node)});
    } else {
      open_.back().items.push_back(std::move(node));
    }
    return true;
  }

  std::vector<DataNode> open_;
  std::vector<std::string> keys_;
  DataNode root_;
  std::string error_;
};

}  // namespace

DataNode ReadDataText(std::string_view json) {
  TreeBuilder builder;
  if (!nlohmann::json::sax_parse(json.begin(), json.end(), &builder))
    throw ToolError("JSON mal formado, " + builder.Error());
  return builder.TakeRoot();
}

DataNode ReadDataFile(const std::string& path) {
  const bool standardInput = path == "-";
  FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) throw ToolError("no se puede leer " + path + ": " + std::strerror(errno));
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno. Standard input is left open because it was not
  // opened here.
  const int error = errno;
  if (!standardInput) std::fclose(file);
  if (failed) throw ToolError("no se puede leer " + path + ": " + std::strerror(error));
  try {
    return ReadDataText(text);
  } catch (const ToolError& e) {
    // ReadDataText knows no file name, so the path is put in front of its message here.
    throw ToolError(path + ": " + e.what());
  }
}

}  // namespace kolvex::tool
