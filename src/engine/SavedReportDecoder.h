#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/SavedReportFormat.h"

namespace kolvex {

// A saved report's tables built from their sections' payloads, and its pages
// decoded against them: the one decoding of the format's content, whoever
// finds the sections. Throws KolvexError for content that is damaged in any
// way; never reads past a payload nor allocates more than it can describe.
class ReportDecoder {
 public:
  // The sections that come once each: the totals and the tables.
  static constexpr std::size_t kTableSections = 6;
  // Its place among them, or none for a page or a later version's section.
  static std::optional<std::size_t> TableSlot(uint64_t tag);

  // A table section's payload, once each (the first pass refused a repeated
  // one). It must outlive the decoder: the strings table points into it.
  void Keep(std::size_t slot, std::span<const uint8_t> payload);
  bool Kept(std::size_t slot) const { return kept_[slot].has_value(); }
  std::span<const uint8_t> KeptBytes(std::size_t slot) const { return *kept_[slot]; }

  // The tables from the payloads kept, in the order their entries refer to
  // each other; then the totals.
  DocumentTotals Build();
  Page DecodePage(std::span<const uint8_t> payload) const;

  struct Tables {
    std::vector<double> numbers;
    std::vector<std::string_view> strings;  // in the strings section's payload
    std::vector<PageFont> fonts;
    std::vector<PenSpec> pens;
    std::vector<std::shared_ptr<const TPicture>> pictures;
  };

 private:
  std::array<std::optional<std::span<const uint8_t>>, kTableSections> kept_;
  Tables tables_;
};

}  // namespace kolvex
