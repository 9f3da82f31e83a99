#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Page.h"
#include "engine/SavedReportBytes.h"

namespace kolvex {

// Pages one by one in a compact byte form and back, exactly, for a store of
// pages that must stay small (the page spool of a preview). The bytes follow
// the fields of the saved-report format (PageFields.h) but are for this
// process only: fonts, pens and pictures are indexes into tables the codec
// holds (a picture is never copied into the bytes), numbers are indexes into
// a table of the distinct values seen (float64 bits once the table is full),
// and an item writes only the fields that differ from the previous item of
// its kind on the page. Every page decodes alone, in any order.
//
// Not safe to use from two threads at once: encoding grows the tables that
// decoding reads. The spool serialises both.
class CompactPageCodec {
 public:
  // Distinct numbers given an index of their own, beyond which a number is
  // written whole: a table that cannot grow without end.
  static constexpr std::size_t kMaxNumbers = std::size_t{1} << 15;

  CompactPageCodec() = default;
  CompactPageCodec(const CompactPageCodec&) = delete;
  CompactPageCodec& operator=(const CompactPageCodec&) = delete;

  // Appends the page's bytes to out.
  void Encode(const Page& page, ByteWriter& out);
  // Fills page from bytes that Encode made, reusing its items' storage.
  // Throws KolvexError for bytes it did not make.
  void Decode(std::span<const uint8_t> bytes, Page& page);

  std::size_t NumberCount() const { return numbers_.size(); }

 private:
  class Writer;
  class Reader;

  // Fields remembered per item kind: the first ones of each record; a
  // barcode's bars past them are always written.
  static constexpr std::size_t kSlots = 61;
  static constexpr std::size_t kKinds = 7;  // item tags 1 to 6
  // Per page, for each kind: the fields of its previous item, and how many
  // of them that item had (0: none yet on this page).
  struct Previous {
    std::array<uint64_t, kSlots> fields{};
    std::size_t count = 0;
  };

  uint64_t NumberIndex(double value);  // 0: not in the table
  double NumberAt(uint64_t index) const;
  uint64_t FontIndex(const PageFont& font);
  const PageFont& FontAt(uint64_t index) const;
  uint64_t PenIndex(const PenSpec& pen);
  const PenSpec& PenAt(uint64_t index) const;
  uint64_t PictureIndex(const std::shared_ptr<const TPicture>& picture);  // 0: none
  const std::shared_ptr<const TPicture>& PictureAt(uint64_t index) const;
  void StartPage();

  using FontKey = std::tuple<std::string, uint64_t, uint8_t>;
  using PenKey = std::tuple<uint8_t, uint64_t, TColor>;

  std::unordered_map<uint64_t, uint32_t> numberIndex_;  // by bits: -0.0 and NaNs stay apart
  std::vector<double> numbers_;
  std::map<FontKey, uint32_t, std::less<>> fontIndex_;
  std::vector<PageFont> fonts_;
  std::map<PenKey, uint32_t> penIndex_;
  std::vector<PenSpec> pens_;
  std::unordered_map<const TPicture*, uint32_t> pictureIndex_;
  std::vector<std::shared_ptr<const TPicture>> pictures_;  // held, so an address is never reused

  std::array<Previous, kKinds> previous_{};
  ByteWriter record_;  // an item's fields, before its mask is known
};

}  // namespace kolvex
