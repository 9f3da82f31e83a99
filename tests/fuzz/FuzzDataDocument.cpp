// The kolvex command's JSON data, read and planned into AgrItem calls for an
// invoice-shaped report (a header, detail lines with nested lots, a footer):
// data that does not fit is refused with a message, and every call the plan
// makes names a band and field that exist.
#include <cstdint>
#include <string_view>

#include "DataDocument.h"
#include "FeedPlan.h"
#include "FuzzCheck.h"
#include "ReportShape.h"
#include "ToolError.h"

namespace {

using namespace kolvex::tool;

ReportShape InvoiceShape() {
  ReportShape shape;
  shape.bands.push_back({"CABECERA",
                         BandKind::kOnce,
                         "",
                         {{"CLIENTE", FieldKind::kText},
                          {"", FieldKind::kConstant},
                          {"LOGO", FieldKind::kImage},
                          {"FECHA", FieldKind::kSystemData}}});
  shape.bands.push_back({"LINEA",
                         BandKind::kDetail,
                         "",
                         {{"ARTICULO", FieldKind::kText},
                          {"CANTIDAD", FieldKind::kText},
                          {"CODIGO", FieldKind::kBarcode}}});
  shape.bands.push_back({"LOTES",
                         BandKind::kSubDetail,
                         "LINEA",
                         {{"LOTE", FieldKind::kText}, {"MARCO", FieldKind::kShape}}});
  shape.bands.push_back({"NOTAS", BandKind::kSubDetail, "report", {{"NOTA", FieldKind::kText}}});
  shape.bands.push_back({"PIE", BandKind::kOnce, "", {{"TOTAL", FieldKind::kText}}});
  return shape;
}

const ReportShape kShape = InvoiceShape();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte chooses between UTF-8 values as they are and conversion to Windows-1252.
  const bool utf8 = size > 0 && (data[0] & 1);
  DataNode document;
  try {
    document = ReadDataText(text);
  } catch (const ToolError& e) {
    KOLVEX_FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  FeedOptions options;
  options.definition = "factura.def";
  options.utf8 = utf8;
  options.warn = [](const std::string& message) { KOLVEX_FUZZ_CHECK(!message.empty()); };
  FeedPlan plan;
  try {
    plan = PlanFeed(document, kShape, options);
  } catch (const ToolError& e) {
    KOLVEX_FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  for (const FeedValue& value : plan.values) {
    KOLVEX_FUZZ_CHECK(value.band >= 0 && value.band < static_cast<int>(kShape.bands.size()));
    KOLVEX_FUZZ_CHECK(value.item >= 0 &&
                      value.item < static_cast<int>(kShape.bands[value.band].fields.size()));
    KOLVEX_FUZZ_CHECK(value.place < plan.places.size());
    KOLVEX_FUZZ_CHECK(!plan.Where(value, kShape).empty());
  }
  return 0;
}
