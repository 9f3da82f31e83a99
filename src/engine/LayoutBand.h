#pragma once
#include <string>
#include <vector>

#include "engine/Bands.h"
#include "engine/BarsOnDots.h"
#include "engine/LayoutWarnings.h"
#include "engine/Page.h"
#include "engine/SysDataText.h"
#include "engine/TextLayout.h"
#include "engine/TextMetrics.h"

namespace kolvex {

// Lays one printing of a band: its fields with the values they hold now.
class BandLayout {
 public:
  explicit BandLayout(TextMetrics& metrics) : metrics_(metrics), text_(metrics) {}

  // The dots the pages are made for: every barcode must fit them, and a
  // text whose ink passes its field by no more than one is not cut.
  void SetOutput(const OutputDots& output) {
    output_ = output;
    text_.SetOutputDot(kMMPerInch / output.Dpi);
  }

  // Appends the band's items placed from (originX, originY), the band's top
  // left on the page, and returns the band's height: its own, or more where
  // an AutoStretch field grew (the room below the field is kept). No field
  // stretches deeper than maxHeight from the band's top. A text field prints
  // in its own font, else the band's, else reportFont. A printing (not a
  // measure) gives warnings what it could not show as given.
  double Lay(const TQRBand& band, const TFont& reportFont, const PrintingContext& context,
             double originX, double originY, double maxHeight, std::vector<PageItem>& out,
             LayoutWarnings* warnings = nullptr);

 private:
  TextMetrics& metrics_;
  TextLayout text_;
  std::string scratch_;
  OutputDots output_;
};

}  // namespace kolvex
