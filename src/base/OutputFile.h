#pragma once
#include <cstddef>
#include <string>

namespace kolvex {

// A file written where no one sees it until Commit puts it in place of its
// target in one rename, so a failed or killed export leaves no partial file
// and an old file stays whole until the new one is complete. On Linux the
// file has no name until then (O_TMPFILE); where it must have one, it is a
// short hidden name in the target's folder, locked while in use, and a later
// write into that folder removes the ones a killed process left.
class OutputFile {
 public:
  // Throws KolvexError naming the target when it cannot be written: its
  // folder is missing or closed to us, or it is read-only or a folder.
  explicit OutputFile(std::string target);
  ~OutputFile();  // drops the new file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False once a write has failed; for writers called back from C code.
  bool Append(const void* data, std::size_t size) noexcept;
  // Throws KolvexError when any write failed; puts the bytes on the disk.
  // The file stays open (and unseen) until Commit or the destructor.
  void Finish();
  // Finishes and puts the file in place of the target, with the old
  // target's permissions; throws KolvexError.
  void Commit();

  // The name the caller gave, for messages.
  const std::string& Target() const { return target_; }

 private:
  [[noreturn]] void Fail(const char* what, int error) const;
  void Open();
  void Close();

  std::string target_;
  std::string path_;       // the target with its links followed
  std::string directory_;  // path_'s folder, ending in a separator or empty
  std::string temporary_;  // empty while the file has no name
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write
  int mode_ = -1;  // the old target's permissions
  bool failed_ = false;
  bool finished_ = false;
  bool committed_ = false;
};

// Whether a write could make a new file in that folder (ending in a
// separator, or empty for the current one): the one answer the system's
// rights, read-only mounts and a full table of entries all give alike.
// Leaves nothing behind, killed or not.
bool FolderTakesNewFiles(const std::string& folder);

}  // namespace kolvex
