#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Units.h"

namespace kolvex {

class TQRPrintable;
class TQuickRep;

enum TQRBandType : uint8_t {
  rbTitle = 0,
  rbPageHeader = 1,
  rbDetail = 2,
  rbPageFooter = 3,
  rbSummary = 4,
  rbGroupHeader = 5,
  rbGroupFooter = 6,
  rbSubDetail = 7,
  rbColumnHeader = 8,
  rbOverlay = 9,
  rbChild = 10,
};

// Sender is the band or report asking; MoreData is set by the handler.
using TQROnNeedDataEvent = std::function<void(TComponent& sender, bool& moreData)>;

class TQRBand : public TComponent {
 public:
  // Attaches the new band to the report's band list.
  TQRBand(TComponent* owner, TQRBandType type);

  TQRBandType BandType() const { return type_; }
  void SetBandType(TQRBandType type) { type_ = type; }
  TQuickRep& Report() const;

  std::optional<TFont> Font;  // none: the report's font
  double Height = 40 * kMMPerPixel;
  bool AlignToBottom = false;
  bool ForceNewColumn = false;
  bool ForceNewPage = false;

  // Fields in the order they were attached.
  const std::vector<TQRPrintable*>& Controls() const { return controls_; }
  void AddControl(TQRPrintable* control) { controls_.push_back(control); }

 private:
  TQRBandType type_;
  std::vector<TQRPrintable*> controls_;
};

class TQRSubDetail : public TQRBand {
 public:
  explicit TQRSubDetail(TComponent* owner);

  // The report itself or a band; none: the sub-detail never runs.
  TComponent* Master() const { return master_; }
  // Ignored when it would close a loop.
  void SetMaster(TComponent* master);

  TQRBand* HeaderBand() const { return header_; }
  TQRBand* FooterBand() const { return footer_; }
  // The band becomes a group header or footer.
  void SetHeaderBand(TQRBand* band);
  void SetFooterBand(TQRBand* band);

  TQROnNeedDataEvent OnNeedData;

 private:
  TComponent* master_ = nullptr;
  TQRBand* header_ = nullptr;
  TQRBand* footer_ = nullptr;
};

class TQRChildBand : public TQRBand {
 public:
  explicit TQRChildBand(TComponent* owner) : TQRBand(owner, rbChild) {}

  TQRBand* ParentBand() const { return parent_; }
  // Ignored when it would close a loop.
  void SetParentBand(TQRBand* band);

 private:
  TQRBand* parent_ = nullptr;
};

}  // namespace kolvex
