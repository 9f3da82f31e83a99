/*
 * Builds reports in memory and turns a run into strings that a test can compare. Bands and fields
 * are created inside a TQRep and values are stored in it; RunAll then prepares the report, runs it
 * against a RecordingSink and returns one string per printed band. The sink reads the fields
 * through FieldText at the moment of printing, so it shows the values of the record then in force.
 */
#pragma once
// Reports built directly with the engine's API, and a sink that records what
// each band printing shows.
#include <string>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/Messages.h"
#include "engine/ReportRun.h"
#include "model/RepDef.h"

namespace kolvex::testing {

template <class T>
T& AddField(TQRep& report, TQRBand& band, const std::string& name = "") {
  T& field = report.Create<T>();
  field.SetName(name);
  field.SetParent(&band);
  return field;
}

inline TQRBand& AddBand(TQRep& report, TQRBandType type, const std::string& name, int labels = 0) {
  TQRBand* band = nullptr;
  if (type == rbSubDetail) {
    auto& sub = report.Create<TQRSubDetail>();
    // The handler holds the report by reference, so the report must stay at the same address for
    // as long as this band can run.
    sub.OnNeedData = [&report](TComponent& s, bool& more) { report.SubDetNecDatos(s, more); };
    band = &sub;
  } else if (type == rbChild) {
    band = &report.Create<TQRChildBand>();
  } else {
    band = &report.Create<TQRBand>(type);
  }
  band->SetName(name);
  for (int i = 0; i < labels; ++i) AddField<TQRLabel>(report, *band);
  return *band;
}

// Kind() decides the downcast, so each case must name the class that reports that kind; a kind
// without a case shows as empty text.
inline std::string FieldText(const TQRPrintable& field) {
  switch (field.Kind()) {
    case ControlKind::Label:
      return static_cast<const TQRLabel&>(field).Caption;
    case ControlKind::SysData:
      return static_cast<const TQRSysData&>(field).Text;
    case ControlKind::Expr:
      return EvaluateExpression(static_cast<const TQRExpr&>(field).Expression);
    case ControlKind::BarCode:
      return static_cast<const TBarCode&>(field).Text;
    default:
      return "";
  }
}

// "NAME[v1|v2|...]" for every band printing.
class RecordingSink : public BandSink {
 public:
  void PrintBand(TQRBand& band, const RunState& state) override {
    std::string line = band.Name() + "[";
    for (std::size_t i = 0; i < band.Controls().size(); ++i) {
      // A band without fields and a band with one empty field both give "NAME[]".
      if (i) line += "|";
      line += FieldText(*band.Controls()[i]);
    }
    printings.push_back(line + "]");
    detailNumbers.push_back(state.DetailNo);
  }
  std::vector<std::string> printings;
  std::vector<int> detailNumbers;
};

inline std::vector<std::string> RunAll(TQRep& report) {
  report.InstaleEventos();
  report.NuevoRegistro();
  // A run moves DetalleActual on, so it is set back to the first detail band here; without this a
  // second call would not start like the first.
  report.DetalleActual = report.SigBandaDetalle(-1);
  RecordingSink sink;
  RunReport(report, sink);
  return sink.printings;
}

// Captures messages for the life of the object.
class MessageCapture {
 public:
  MessageCapture() {
    ClearLastError();
    SetMessageRoute([this](const char* text) { messages.emplace_back(text); });
  }
  // The route holds this object's address and has to be cleared before messages is destroyed. It
  // is set to null, not to an earlier route, so captures cannot be nested.
  ~MessageCapture() { SetMessageRoute(nullptr); }
  std::vector<std::string> messages;
};

}  // namespace kolvex::testing
