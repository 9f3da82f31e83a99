#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Bands.h"
#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Paper.h"
#include "engine/PrintableArea.h"
#include "engine/PrinterChoice.h"
#include "engine/ReportDefaults.h"
#include "engine/ThermalPrinter.h"
#include "engine/Units.h"

namespace kolvex {

class TQuickRep;

// Lengths in millimetres. Width and Length change only while PaperSize is Custom.
class TQRPage {
 public:
  TQRPaperSize PaperSize() const { return Paper().Size; }
  // A standard size brings its dimensions; Default and Custom keep the current ones.
  void SetPaperSize(TQRPaperSize size);
  double Width() const { return Paper().WidthMM; }
  double Length() const { return Paper().LengthMM; }
  void SetWidth(double mm) {
    Settle();
    if (paper_.Size == TQRPaperSize::Custom) paper_.WidthMM = mm;
  }
  void SetLength(double mm) {
    Settle();
    if (paper_.Size == TQRPaperSize::Custom) paper_.LengthMM = mm;
  }
  int Columns() const { return columns_; }
  void SetColumns(int n) {
    if (n > 0) columns_ = n;
  }
  // The paper until the page is first changed: `fallback`, or what `source`
  // gives, asked only when that paper is needed.
  void SetPendingPaper(const PaperChoice& fallback,
                       std::function<std::optional<PaperChoice>()> source);
  // The paper is still to be asked of the system: nothing has named one.
  bool PaperPending() const { return pending_ != nullptr; }

  double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;

 private:
  PaperChoice Paper() const;
  void Settle();  // the pending paper made the page's own

  PaperChoice paper_;
  std::function<std::optional<PaperChoice>()> pending_;
  int columns_ = 1;
};

enum TQRZoomState : uint8_t { qrZoomToFit = 0, qrZoomToWidth = 1, qrZoomOther = 2 };

struct TQRPrinterSettings {
  // -1: the system's default printer. A report that follows the current
  // printer gives the index of the engine's current printer when asked, so
  // that the printer list is read only by calls that need a printer.
  int PrinterIndex() const;
  // How that printer was chosen: the engine's current printer's way for a
  // report that follows it.
  PrinterChoice Choice() const;
  void SetPrinterIndex(int index, PrinterChoice choice = {}) {
    index_ = index;
    choice_ = std::move(choice);
    followsCurrent_ = false;
  }
  void FollowCurrentPrinter() { followsCurrent_ = true; }
  bool FollowsCurrentPrinter() const { return followsCurrent_; }
  // Empty unless the printer was last chosen by a mask that matched no
  // installed printer: the default printer stands in, which a strict print
  // refuses.
  std::string UnmatchedMask() const {
    const PrinterChoice choice = Choice();
    return choice.Way == PrinterChoice::How::Unmatched ? choice.Mask : std::string();
  }

  int Copies = 1;
  // The mask the definition named the printer by; the library looks it up
  // among the installed printers once the definition is read.
  std::optional<std::string> PrinterMask;

 private:
  int index_ = -1;
  PrinterChoice choice_;
  bool followsCurrent_ = false;
};

using TQRReportBeforePrintEvent = std::function<void(TQuickRep& sender, bool& printReport)>;
using TQRReportAfterPrintEvent = std::function<void(TQuickRep& sender)>;

// What reading the definition told of its layout (engine/LayoutChecks): its
// fields outside their bands, and what passes the page it names, on that
// page's area; a run tells what these do not cover.
struct TQRCheckedLayout {
  bool Bands = false;
  std::optional<PrintableArea> Area;
};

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
  TQRCheckedLayout CheckedLayout;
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
