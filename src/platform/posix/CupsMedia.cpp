/*
 * Finds the paper a printer uses by default, as a standard size where one fits. The default
 * destination's own "media" option is tried first, then the printer's default "media", then its
 * "media-col"; names go through the CUPS media tables and sizes through PaperOfSize. An empty
 * result means that no usable size was found.
 */
#include "platform/posix/CupsMedia.h"

#include <cmath>
#include <string>

#include "platform/posix/CupsConnection.h"

namespace kolvex {
namespace {

// Searched in this order, the first size within tolerance winning. DimensionsOf must know each
// entry, since its result is used without a check.
constexpr TQRPaperSize kStandardSizes[] = {
    TQRPaperSize::Letter, TQRPaperSize::Tabloid, TQRPaperSize::Legal, TQRPaperSize::Executive,
    TQRPaperSize::A3,     TQRPaperSize::A4,      TQRPaperSize::A5,    TQRPaperSize::B4,
    TQRPaperSize::B5,     TQRPaperSize::Folio};

// PPD sizes are whole points, so A4 comes as 209.9 by 297.0 mm.
constexpr double kToleranceMM = 1.0;

// The same sheet has a name in each scheme: iso_a4_210x297mm for PWG, A4 for PPD, iso-a4 for
// legacy. The result belongs to CUPS and must not be freed.
const pwg_media_t* MediaNamed(const std::string& name) {
  if (const pwg_media_t* media = pwgMediaForPWG(name.c_str())) return media;
  if (const pwg_media_t* media = pwgMediaForPPD(name.c_str())) return media;
  return pwgMediaForLegacy(name.c_str());
}

// CUPS sizes are in hundredths of millimetres.
std::optional<DefaultPaper> PaperOfHundredths(int width, int length) {
  // Zero or negative sizes count as unknown; 21000 by 29700 becomes 210 by 297 mm.
  if (width <= 0 || length <= 0) return std::nullopt;
  return PaperOfSize(width / 100.0, length / 100.0);
}

// A "media-col" value: its "media-size" holds the size.
std::optional<DefaultPaper> PaperOfMediaCol(ipp_attribute_t* mediaCol) {
  ipp_t* col = mediaCol ? ippGetCollection(mediaCol, 0) : nullptr;
  ipp_attribute_t* size =
      col ? ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
  ipp_t* dims = size ? ippGetCollection(size, 0) : nullptr;
  if (!dims) return std::nullopt;
  ipp_attribute_t* x = ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER);
  if (!x || !y) return std::nullopt;
  return PaperOfHundredths(ippGetInteger(x, 0), ippGetInteger(y, 0));
}

}  // namespace

// A match returns the standard's exact dimensions: 209.9 by 297.0 gives A4 at 210 by 297. Sides
// are not swapped, so 297 by 210 comes back as Custom.
DefaultPaper PaperOfSize(double widthMM, double lengthMM) {
  for (TQRPaperSize size : kStandardSizes) {
    const auto dims = DimensionsOf(size);
    if (std::fabs(dims->WidthMM - widthMM) <= kToleranceMM &&
        std::fabs(dims->LengthMM - lengthMM) <= kToleranceMM)
      return DefaultPaper{size, dims->WidthMM, dims->LengthMM};
  }
  return DefaultPaper{TQRPaperSize::Custom, widthMM, lengthMM};
}

// The option can be a comma-separated list that mixes size with tray or type. For "Upper,A4" a
// part without a known size is passed over and the next one tried.
std::optional<DefaultPaper> PaperOfMedia(std::string_view media) {
  while (!media.empty()) {
    const std::size_t comma = media.find(',');
    const std::string name(media.substr(0, comma));
    if (const pwg_media_t* found = name.empty() ? nullptr : MediaNamed(name))
      if (auto paper = PaperOfHundredths(found->width, found->length)) return paper;
    if (comma == std::string_view::npos) break;
    media.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

std::optional<DefaultPaper> ReadDefaultPrinterPaper() {
  const CupsConnection cups;
  const CupsDestinations dests(cups);
  if (dests.size() == 0) return std::nullopt;
  // Without a default destination the first one listed is used. The pointer refers into dests,
  // which has to stay alive until the end.
  const cups_dest_t* dest = &dests[dests.DefaultIndex() >= 0 ? dests.DefaultIndex() : 0];
  if (const char* media = cupsGetOption("media", dest->num_options, dest->options))
    if (auto paper = PaperOfMedia(media)) return paper;
  // The listing leaves out defaults that come from the driver: ask the printer.
  auto* writable = const_cast<cups_dest_t*>(dest);  // the API takes non-const but only reads
  cups_dinfo_t* info = cupsCopyDestInfo(cups.get(), writable);
  if (!info) return std::nullopt;
  std::optional<DefaultPaper> paper;
  if (ipp_attribute_t* media = cupsFindDestDefault(cups.get(), writable, info, "media"))
    if (const char* name = ippGetString(media, 0, nullptr)) paper = PaperOfMedia(name);
  if (!paper) paper = PaperOfMediaCol(cupsFindDestDefault(cups.get(), writable, info, "media-col"));
  // Freed only after both lookups, because the attributes they return belong to info; paper holds
  // plain values and remains valid.
  cupsFreeDestInfo(info);
  return paper;
}

}  // namespace kolvex
