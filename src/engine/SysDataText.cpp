/*
 * Works out the text a label, system-data or expression field shows, using values the caller puts
 * in a PrintingContext. TextAtPrinting chooses by control kind; system data goes on to
 * SysDataText, which starts from the field's own Text and appends the value. ReadRunClock formats
 * one moment once, so pages sharing that clock agree. Totals are not written here but signalled
 * through deferred.
 */
#include "engine/SysDataText.h"

#include <charconv>

#include "engine/SystemServices.h"

namespace kolvex {

RunClock ReadRunClock(std::time_t now) {
  RunClock clock;
  clock.Date = SystemShortDate(now);
  clock.Time = SystemShortTime(now);
  clock.DateTime = clock.Date + " " + clock.Time;
  return clock;
}

namespace {

void AppendNumber(std::string& out, int n) {
  // Room enough for a 32-bit int, at most 11 characters (-2147483648). to_chars adds no
  // terminator, so the append stops at end.
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, ec == std::errc() ? end : digits);
}

std::string_view SysDataText(const TQRSysData& field, const PrintingContext& context,
                             std::string& out, DeferredValue& deferred) {
  out.assign(field.Text);
  switch (field.Data) {
    case qrsTime:
      if (context.Clock) out += context.Clock->Time;
      break;
    case qrsDate:
      if (context.Clock) out += context.Clock->Date;
      break;
    case qrsDateTime:
      if (context.Clock) out += context.Clock->DateTime;
      break;
    case qrsPageNumber:
      AppendNumber(out, context.PageNumber);
      break;
    case qrsReportTitle:
      if (context.ReportTitle) out += *context.ReportTitle;
      break;
    case qrsDetailCount:
      deferred = DeferredValue::DetailCount;
      break;
    case qrsDetailNo:
      AppendNumber(out, context.DetailNo);
      break;
    case qrsPageCount:
      deferred = DeferredValue::PageCount;
      break;
  }
  return out;
}

}  // namespace

std::string_view TextAtPrinting(const TQRCustomLabel& field, const PrintingContext& context,
                                std::string& scratch, DeferredValue& deferred) {
  // Reset first: only the two total cases set it, so a value from an earlier field would otherwise
  // stick.
  deferred = DeferredValue::None;
  switch (field.Kind()) {
    case ControlKind::Label:
      return static_cast<const TQRLabel&>(field).Caption;
    case ControlKind::SysData:
      return SysDataText(static_cast<const TQRSysData&>(field), context, scratch, deferred);
    case ControlKind::Expr:
      scratch = EvaluateExpression(static_cast<const TQRExpr&>(field).Expression);
      return scratch;
    default:
      return {};
  }
}

}  // namespace kolvex
