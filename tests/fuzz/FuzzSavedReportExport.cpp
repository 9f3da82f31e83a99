// A saved report opened in the preview and exported: the pages it decodes to
// go through the export of the format that the first byte picks (PDF, PNG,
// HTML, spreadsheet, a receipt printer's ESC/POS stream). Whatever the pages
// hold (sizes, places, pens, fonts, texts), an export ends with pages written
// or the library's error.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "SavedReportInput.h"
#include "engine/SavedReport.h"
#include "lib/Output.h"

namespace {

// A saved report of more pages than this is not worth the time of one input.
constexpr std::size_t kMaxPages = 4;

std::string OutputPath(const char* format) {
  return "/tmp/kolvex-fuzz-export-" + std::to_string(getpid()) + "." + format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  if (size == 0) return 0;
  constexpr std::array<const char*, 5> kFormats = {"pdf", "png", "html", "xlsx", "escpos"};
  const char* format = kFormats[data[0] % kFormats.size()];
  SavedDocument document;
  try {
    document = DecodeReport(fuzz::WithChecksum({data + 1, size - 1}));
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    return -1;
  }
  if (document.Pages.size() > kMaxPages) return -1;
  // Pictures have targets of their own, and their decoders known faults.
  for (Page& page : document.Pages)
    for (PageItem& item : page.Items)
      if (auto* image = std::get_if<ImageItem>(&item)) image->Picture = nullptr;
  const std::string path = OutputPath(format);
  try {
    const int written =
        ExportPages(PageList(document.Pages), document.Totals, path, format, "fuzz");
    KOLVEX_FUZZ_CHECK(written == static_cast<int>(document.Pages.size()));
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
  }
  std::remove(path.c_str());
  return 0;
}
