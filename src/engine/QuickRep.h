#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bands.h"
#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Paper.h"
#include "engine/ReportDefaults.h"
#include "engine/ThermalPrinter.h"
#include "engine/Units.h"

namespace kolvex {

class TQuickRep;

// Lengths in millimetres. Width and Length change only while PaperSize is Custom.
class TQRPage {
 public:
  TQRPaperSize PaperSize() const { return paperSize_; }
  // A standard size brings its dimensions; Default and Custom keep the current ones.
  void SetPaperSize(TQRPaperSize size);
  double Width() const { return width_; }
  double Length() const { return length_; }
  void SetWidth(double mm) {
    if (paperSize_ == TQRPaperSize::Custom) width_ = mm;
  }
  void SetLength(double mm) {
    if (paperSize_ == TQRPaperSize::Custom) length_ = mm;
  }
  int Columns() const { return columns_; }
  void SetColumns(int n) {
    if (n > 0) columns_ = n;
  }

  double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;

 private:
  TQRPaperSize paperSize_ = TQRPaperSize::A4;
  double width_ = 210, length_ = 297;
  int columns_ = 1;
};

enum TQRZoomState : uint8_t { qrZoomToFit = 0, qrZoomToWidth = 1, qrZoomOther = 2 };

struct TQRPrinterSettings {
  int PrinterIndex = -1;  // -1: the system's default printer
  int Copies = 1;
  // The mask the definition named the printer by; the library looks it up
  // among the installed printers once the definition is read.
  std::optional<std::string> PrinterMask;
};

using TQRReportBeforePrintEvent = std::function<void(TQuickRep& sender, bool& printReport)>;
using TQRReportAfterPrintEvent = std::function<void(TQuickRep& sender)>;

class TQuickRep : public TComponent {
 public:
  explicit TQuickRep(TComponent* owner = nullptr) : TQuickRep(ReportDefaults{}, owner) {}
  explicit TQuickRep(const ReportDefaults& defaults, TComponent* owner = nullptr);

  TQRPage Page;
  TQRUnit Units = TQRUnit::MM;
  TFont Font{"Arial", 10, clBlack, 0};
  std::string ReportTitle;
  TQRPrinterSettings PrinterSettings;
  ThermalPrinter Thermal;  // an extension: TERMICA
  TQRZoomState PrevInitialZoom = qrZoomToFit;
  bool ShowProgress = false;
  bool PrevShowThumbs = true;
  bool PrevShowSearch = true;

  TQRReportBeforePrintEvent BeforePrint;
  TQROnNeedDataEvent OnNeedData;
  // Called when a run has printed everything, before the sink's end.
  TQRReportAfterPrintEvent AfterPrint;

  // Every band, in the order they were attached.
  const std::vector<TQRBand*>& Bands() const { return bands_; }
  int BandIndex(const TQRBand* band) const;
  void AttachBand(TQRBand* band) { bands_.push_back(band); }

  // A length in the current unit, as millimetres.
  double ToMM(double v, bool vertical = false) const { return kolvex::ToMM(v, Units, vertical); }

 private:
  std::vector<TQRBand*> bands_;
};

}  // namespace kolvex
