// The saved-report reader. The harness writes the right checksum over every
// input, so that mutations reach the sections instead of stopping at the
// CRC; what decodes must encode again to bytes that decode to the same.
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "SavedReportInput.h"
#include "engine/SavedReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  const std::vector<uint8_t> bytes = fuzz::WithChecksum({data, size});
  SavedDocument document;
  try {
    document = DecodeReport(bytes);
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    return 0;
  }
  const std::vector<uint8_t> again = EncodeReport(PageList(document.Pages), document.Totals);
  SavedDocument back = DecodeReport(again);
  KOLVEX_FUZZ_CHECK(back.Pages.size() == document.Pages.size());
  KOLVEX_FUZZ_CHECK(back.Totals.DetailCount == document.Totals.DetailCount);
  KOLVEX_FUZZ_CHECK(back.Totals.PageCount == document.Totals.PageCount);
  KOLVEX_FUZZ_CHECK(EncodeReport(PageList(back.Pages), back.Totals) == again);
  return 0;
}
