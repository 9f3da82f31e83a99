#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/SystemServices.h"

namespace kolvex {

// Scratch files in memory on a disk of a given size: a write past it fails
// as on a full disk, after taking what still fits.
struct FakeDisk {
  std::size_t Capacity = std::numeric_limits<std::size_t>::max();
  bool FailReads = false;  // as a disk that has gone away
  int FilesOpened = 0;
  std::size_t BytesHeld = 0;  // by the files open now
};

class FakeScratchFile final : public ScratchFile {
 public:
  explicit FakeScratchFile(std::shared_ptr<FakeDisk> disk) : disk_(std::move(disk)) {
    ++disk_->FilesOpened;
  }
  ~FakeScratchFile() override { disk_->BytesHeld -= bytes_.size(); }

  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t end = at + bytes.size();
    const std::size_t others = disk_->BytesHeld - bytes_.size();
    const std::size_t room = disk_->Capacity > others ? disk_->Capacity - others : 0;
    Grow(std::min(end, std::max(room, bytes_.size())));
    if (at < bytes_.size()) {
      std::copy_n(bytes.begin(), std::min(bytes.size(), bytes_.size() - at), bytes_.begin() + at);
    }
    if (end > bytes_.size()) {
      throw KolvexError(
          "ERROR: No se puede escribir el archivo temporal de las paginas en /fake (No queda "
          "espacio en el dispositivo)");
    }
  }
  void ReadAt(uint64_t offset, std::span<uint8_t> bytes) override {
    if (disk_->FailReads) {
      throw KolvexError(
          "ERROR: No se puede leer el archivo temporal de las paginas en /fake (Error de E/S)");
    }
    if (offset + bytes.size() > bytes_.size())
      throw KolvexError("ERROR: lectura fuera del archivo");
    std::copy_n(bytes_.begin() + offset, bytes.size(), bytes.begin());
  }

 private:
  void Grow(std::size_t size) {
    if (size <= bytes_.size()) return;
    disk_->BytesHeld += size - bytes_.size();
    bytes_.resize(size);
  }

  std::shared_ptr<FakeDisk> disk_;
  std::vector<uint8_t> bytes_;
};

// Replaces some of the system services for the life of a test and puts the
// previous ones back.
class FakeSystem {
 public:
  FakeSystem() : previous_(System()) {}
  ~FakeSystem() { InstallSystemServices(std::move(previous_)); }
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  // The installed printers, the first the default (none when the list is empty).
  void SetPrinters(std::vector<std::string> names) {
    SystemServices services = System();
    services.ListPrinters = [names = std::move(names)] {
      return PrinterList{names, names.empty() ? -1 : 0};
    };
    InstallSystemServices(std::move(services));
  }

  void Install(SystemServices services) { InstallSystemServices(std::move(services)); }

  // Scratch files on the fake disk, which the caller may watch and fill.
  std::shared_ptr<FakeDisk> UseScratchFiles(
      std::size_t capacity = std::numeric_limits<std::size_t>::max()) {
    auto disk = std::make_shared<FakeDisk>();
    disk->Capacity = capacity;
    SystemServices services = System();
    services.OpenScratchFile = [disk]() -> std::unique_ptr<ScratchFile> {
      return std::make_unique<FakeScratchFile>(disk);
    };
    InstallSystemServices(std::move(services));
    return disk;
  }

 private:
  SystemServices previous_;
};

}  // namespace kolvex
