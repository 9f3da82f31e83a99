#pragma once
// A listing as the benchmarks lay it out: page header with the page number;
// detail of quantity, description and amount (right-aligned); footer with the
// number of lines, known only at the end. Ready to run.
#include <cstdint>
#include <functional>
#include <string>

#include "model/RepDef.h"

namespace kolvex::bench {

inline TQRLabel& AddLabel(TQRep& report, TQRBand& band, double left, double width) {
  auto& label = report.Create<TQRLabel>();
  label.SetParent(&band);
  label.Size = TQRSize{left, 0, width, 5};
  return label;
}

inline void BuildListing(TQRep& report, int64_t lines,
                         const std::function<std::string(int64_t)>& description) {
  report.InicieDatos();
  report.Page.SetPaperSize(TQRPaperSize::A4);
  auto& header = report.Create<TQRBand>(rbPageHeader);
  header.Height = 10;
  auto& page = report.Create<TQRSysData>();
  page.SetParent(&header);
  page.Data = qrsPageNumber;
  page.Size = TQRSize{0, 0, 40, 5};
  auto& detail = report.Create<TQRBand>(rbDetail);
  detail.Height = 5;
  AddLabel(report, detail, 0, 20);
  AddLabel(report, detail, 22, 120);
  AddLabel(report, detail, 150, 40).Alignment = taRightJustify;
  auto& footer = report.Create<TQRBand>(rbPageFooter);
  footer.Height = 10;
  auto& count = report.Create<TQRSysData>();
  count.SetParent(&footer);
  count.Data = qrsDetailCount;
  count.Size = TQRSize{0, 0, 40, 5};
  for (int64_t i = 0; i < lines; ++i) {
    report.AlmaceneItem(1, 0, std::to_string(i % 9 + 1).c_str());
    report.AlmaceneItem(1, 1, description(i).c_str());
    report.AlmaceneItem(1, 2, "1234.56");
  }
  report.NuevoRegistro();
  report.InstaleEventos();
  report.DetalleActual = report.SigBandaDetalle(-1);
}

}  // namespace kolvex::bench
