#pragma once
// Sample documents for the saved-report tests, a field-by-field comparison
// that checks lengths to the bit, and hand-made files for the damage tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Page.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"

namespace kolvex::testing {

// The number of fields of an aggregate: the longest brace list of
// anything-convertibles that initialises it.
struct AnyField {
  template <class T>
  operator T() const;  // only ever named in unevaluated checks
};

template <class T, class... Fields>
constexpr std::size_t FieldCount() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
    return FieldCount<T, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}

// Two pages holding every kind of item with every field away from its
// default, special doubles (-0.0, a NaN with payload, a subnormal), pictures
// of every format of which two are shared between items, and deferred texts.
SavedDocument EveryKindDocument();

// A listing of the given number of pages as a layout makes them: headers,
// rows of three columns at the same places on every page, rules, a page
// number deferred to the end.
SavedDocument Listing(int pages);
std::size_t CountTextItems(const std::vector<Page>& pages);

// Field by field, doubles compared by their bits.
void ExpectSameDocument(const SavedDocument& expected, const SavedDocument& actual);

// A file of the given version around a hand-made body, with a correct checksum.
std::vector<uint8_t> SealReport(std::span<const uint8_t> body, uint16_t major, uint16_t minor);
// Recomputes the checksum of an encoded file after a change to its body.
void Reseal(std::vector<uint8_t>& file);

}  // namespace kolvex::testing
