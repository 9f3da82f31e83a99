#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kolvex::tool {

// What the data feed needs to know of a report's layout: bands with their
// kind and master, fields with their kind, all by index. The public
// interface describes a definition only through CheckReport's text, which
// ReadReportShape reads: one entry per numbered line, texts quoted and
// escaped, so no text of the definition can pass for an entry. Throws
// ToolError when the entries are not in their places.
// How the description names a sub-detail's master when it is no band.
inline constexpr const char* kReportMaster = "(reporte)";
inline constexpr const char* kNoMaster = "(ninguna)";

enum class BandKind { kOnce, kDetail, kSubDetail };
enum class FieldKind { kText, kSystemData, kConstant, kShape, kImage, kBarcode, kOther };

struct FieldShape {
  std::string name;  // empty when the field has none
  FieldKind kind = FieldKind::kOther;
};

struct BandShape {
  std::string name;
  BandKind kind = BandKind::kOnce;
  std::string master;  // sub-detail: kReportMaster, a band's name, or kNoMaster
  std::vector<FieldShape> fields;
};

struct ReportShape {
  std::vector<BandShape> bands;

  // Names compare exactly; a name not found is tried again in capitals, as
  // the definition writes names that are words.
  int FindBand(std::string_view name) const;
  int FindField(int band, std::string_view name) const;
  // The band that the report's detail loop feeds: the first detail band.
  int ReportDetail() const;
  // The sub-detail bands that run after each printing of a band, in the
  // order the run asks them for records.
  std::vector<int> FollowersOf(int band) const;
};

ReportShape ReadReportShape(std::string_view description);

}  // namespace kolvex::tool
