#include "engine/PageSpool.h"

#include <algorithm>

#include "engine/KolvexError.h"

namespace kolvex {

PageSpool::PageSpool(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}

void PageSpool::Append(const Page& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  encoded_.Clear();
  codec_.Encode(page, encoded_);
  const auto bytes = encoded_.Bytes();
  memory_.insert(memory_.end(), bytes.begin(), bytes.end());
  starts_.push_back(starts_.back() + bytes.size());
  // Kept before anything is written out: a failed write loses no page.
  if (!file_ && !noFile_ && memory_.size() > memoryLimit_) {
    file_ = SystemScratchFile();
    noFile_ = !file_;
  }
  if (file_ && memory_.size() >= std::min(kWriteBytes, memoryLimit_ + 1)) WriteOut();
}

void PageSpool::WriteOut() {
  // Written again from the same place after a failure.
  file_->WriteAt(fileBytes_, memory_);
  fileBytes_ += memory_.size();
  if (memory_.capacity() > 2 * kWriteBytes) {
    std::vector<uint8_t>().swap(memory_);  // the block that held every page before
    memory_.reserve(kWriteBytes + (kWriteBytes >> 2));
  }
  memory_.clear();
}

std::size_t PageSpool::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_.size() - 1;
}

void PageSpool::Read(std::size_t index, Page& page) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index + 1 >= starts_.size())
    throw KolvexError("ERROR: Fallo interno: la pagina " + std::to_string(index + 1) +
                      " no existe");
  const uint64_t start = starts_[index], end = starts_[index + 1];
  const auto size = static_cast<std::size_t>(end - start);
  if (start >= fileBytes_) {
    codec_.Decode(std::span(memory_).subspan(static_cast<std::size_t>(start - fileBytes_), size),
                  page);
    return;
  }
  read_.resize(size);
  file_->ReadAt(start, read_);
  codec_.Decode(read_, page);
}

PageSpool::Usage PageSpool::Measure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Usage{starts_.back(), memory_.capacity(), file_ != nullptr};
}

}  // namespace kolvex
