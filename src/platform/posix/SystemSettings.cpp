#include "platform/SystemSettings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>

#include "engine/TextEncoding.h"
#include "platform/posix/CupsMedia.h"
#include "platform/posix/ShortTimeFormat.h"

namespace kolvex {
namespace {

// One category of the user's locale (LANG, LC_ALL, LC_xxx), read at each use;
// the C locale when the environment names one that is not installed.
class UserLocale {
 public:
  explicit UserLocale(int categoryMask) {
    locale_ = newlocale(categoryMask, "", nullptr);
    if (!locale_) locale_ = newlocale(categoryMask, "C", nullptr);
  }
  ~UserLocale() {
    if (locale_) freelocale(locale_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  locale_t get() const { return locale_; }
  const char* Item(nl_item item) const { return locale_ ? nl_langinfo_l(item, locale_) : ""; }

 private:
  locale_t locale_;
};

const char* CharsetOfCodePage(int codePage) {
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 28591:
      return "ISO-8859-1";
    default:
      return "CP1252";
  }
}

// The locale's text in the library's code page; what the code page cannot
// hold becomes "?" (or its transliteration).
std::string InCodePage(const std::string& text, const char* charset) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  const std::string target = std::string(CharsetOfCodePage(CurrentCodePage())) + "//TRANSLIT";
  iconv_t cd = iconv_open(target.c_str(), charset);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  char* in = const_cast<char*>(text.data());  // iconv does not write the input
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char buffer[256];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';  // a byte that is no character of the locale's charset
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

std::string FormatLocal(std::time_t t, const UserLocale& locale, const std::string& format) {
  std::tm local{};
  if (!locale.get() || !localtime_r(&t, &local)) return {};
  char buffer[256];
  const size_t length = strftime_l(buffer, sizeof buffer, format.c_str(), &local, locale.get());
  return InCodePage(std::string(buffer, length), locale.Item(_NL_TIME_CODESET));
}

}  // namespace

bool UsesUSMeasurement() {
  const UserLocale locale(LC_MEASUREMENT_MASK);
  return locale.Item(_NL_MEASUREMENT_MEASUREMENT)[0] == 2;
}

// Asked for every new report: the server is asked once, like the printer list.
std::optional<DefaultPaper> DefaultPrinterPaper() {
  static const std::optional<DefaultPaper> paper = ReadDefaultPrinterPaper();
  return paper;
}

std::string FormatShortDate(std::time_t t) {
  const UserLocale locale(LC_TIME_MASK);
  return FormatLocal(t, locale, "%x");
}

std::string FormatShortTime(std::time_t t) {
  const UserLocale locale(LC_TIME_MASK);
  return FormatLocal(t, locale, ShortTimeFormat(locale.Item(T_FMT), locale.Item(T_FMT_AMPM)));
}

}  // namespace kolvex
