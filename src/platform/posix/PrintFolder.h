#pragma once
#include <filesystem>
#include <string>

namespace kolvex {

// A print job's own folder under the temporary directory, removed with
// everything in it. It is locked while the job lives, so each new one
// removes the folders of jobs whose process was killed.
class PrintFolder {
 public:
  // Throws KolvexError when no folder can be made.
  PrintFolder();
  ~PrintFolder();
  PrintFolder(const PrintFolder&) = delete;
  PrintFolder& operator=(const PrintFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int lock_ = -1;  // the folder, open and locked
};

}  // namespace kolvex
