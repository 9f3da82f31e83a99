// The saved-report reader. The harness writes the right checksum over every
// input, so that mutations reach the sections instead of stopping at the
// CRC; what decodes must encode again to bytes that decode to the same. The
// same bytes read as a file is read, through a stream, must come to the same.
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "SavedReportInput.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportReader.h"
#include "engine/SavedReportSource.h"

namespace {

// The error text, or "" and the page count.
std::string ReadAsAFile(const std::vector<uint8_t>& bytes, std::size_t& pages) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  kolvex::StreamReportSource source(in, "fuzz.kvx");
  try {
    kolvex::ReadReport(source, [&pages](kolvex::Page&&) { ++pages; });
  } catch (const kolvex::KolvexError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  const std::vector<uint8_t> bytes = fuzz::WithChecksum({data, size});
  std::size_t streamedPages = 0;
  const std::string streamed = ReadAsAFile(bytes, streamedPages);
  SavedDocument document;
  try {
    document = DecodeReport(bytes);
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    KOLVEX_FUZZ_CHECK(streamed == e.what());
    return 0;
  }
  KOLVEX_FUZZ_CHECK(streamed.empty() && streamedPages == document.Pages.size());
  const std::vector<uint8_t> again = EncodeReport(PageList(document.Pages), document.Totals);
  SavedDocument back = DecodeReport(again);
  KOLVEX_FUZZ_CHECK(back.Pages.size() == document.Pages.size());
  KOLVEX_FUZZ_CHECK(back.Totals.DetailCount == document.Totals.DetailCount);
  KOLVEX_FUZZ_CHECK(back.Totals.PageCount == document.Totals.PageCount);
  KOLVEX_FUZZ_CHECK(EncodeReport(PageList(back.Pages), back.Totals) == again);
  return 0;
}
