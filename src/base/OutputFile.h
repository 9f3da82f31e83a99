#pragma once
#include <cstddef>
#include <string>

namespace kolvex {

// A file written under a temporary name next to its target and renamed onto
// it by Commit, so a failed export leaves no partial file and an old file
// stays whole until the new one is complete.
class OutputFile {
 public:
  // Throws KolvexError when the target's directory cannot take the file.
  explicit OutputFile(std::string target);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False once a write has failed; for writers called back from C code.
  bool Append(const void* data, std::size_t size) noexcept;
  // Closes the temporary file; throws KolvexError when any write failed.
  void Finish();
  // Finishes and renames it onto the target; throws KolvexError.
  void Commit();

  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace kolvex
