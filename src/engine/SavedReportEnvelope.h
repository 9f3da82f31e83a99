#pragma once
#include <cstdint>
#include <span>

namespace kolvex {

// What surrounds a saved report's sections: the signature and version at the
// start, the CRC-32 of every byte before it at the end.

// Throws the KolvexError of bytes that are not a saved report this version
// reads. `head` is the file's first bytes, kvx::kHeaderSize of them or all
// of a shorter file; `fileSize` counts every byte of the file.
void CheckHeader(std::span<const uint8_t> head, uint64_t fileSize);

// Throws the KolvexError of a file whose checksum does not match its bytes,
// or whose bytes changed while they were read.
[[noreturn]] void ThrowChecksumMismatch();

}  // namespace kolvex
