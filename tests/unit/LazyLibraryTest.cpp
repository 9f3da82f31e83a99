// Libraries opened on first call: a clear error when the library or the
// function is not there, and forwarders that stay the objects' own.
#include <cairo.h>
#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <pango/pango.h>
#include <zlib.h>

#include <string>

#include "engine/KolvexError.h"
#include "platform/posix/LazyLibrary.h"

namespace kolvex {
namespace {

struct MissingCase {
  const char* File;
  const char* Function;
  const char* Expected;  // the start of the error
};

class LazyLibraryMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(LazyLibraryMissing, IsAnErrorNamingItEveryTimeItIsAsked) {
  LazyLibrary library(GetParam().File);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      library.Function(GetParam().Function);
      FAIL() << "no error";
    } catch (const KolvexError& error) {
      const std::string text = error.what();
      EXPECT_EQ(text.rfind(GetParam().Expected, 0), 0u) << text;
      EXPECT_NE(text.find(GetParam().File), std::string::npos) << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LazyLibraryMissing,
    ::testing::Values(MissingCase{"libkolvex-not-installed.so.0", "cairo_create",
                                  "ERROR: No se puede cargar la biblioteca"},
                      MissingCase{"libz.so.1", "kolvex_not_a_function",
                                  "ERROR: La biblioteca libz.so.1 no tiene kolvex_not_a_function"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) {
      return info.index == 0 ? std::string("Library") : std::string("Function");
    });

TEST(LazyLibrary, GivesTheFunctionOfTheInstanceTheProcessAlreadyHas) {
  LazyLibrary zlib("libz.so.1");
  EXPECT_EQ(zlib.Function("zlibVersion"), dlsym(RTLD_DEFAULT, "zlibVersion"));
}

// This program links cairo, pango and GLib as well as the objects: the objects'
// forwarders answer its calls, while the libraries, which call each other,
// still find one another's functions and never ours.
TEST(LazyLibrary, ForwardersAnswerTheObjectsAndStayOutOfTheLibrariesWay) {
  using StatusText = const char* (*)(cairo_status_t);
  const auto real = reinterpret_cast<StatusText>(dlsym(RTLD_DEFAULT, "cairo_status_to_string"));
  ASSERT_NE(real, nullptr);
  EXPECT_NE(real, &cairo_status_to_string) << "the forwarder is visible to the libraries";
  EXPECT_STREQ(cairo_status_to_string(CAIRO_STATUS_NO_MEMORY), real(CAIRO_STATUS_NO_MEMORY));

  EXPECT_NE(dlsym(RTLD_DEFAULT, "g_utf8_validate"), reinterpret_cast<void*>(&g_utf8_validate));
  EXPECT_TRUE(g_utf8_validate("a\xc3\xb1o", -1, nullptr));
  EXPECT_FALSE(g_utf8_validate("a\xf1o", -1, nullptr));
  EXPECT_NE(dlsym(RTLD_DEFAULT, "pango_language_from_string"),
            reinterpret_cast<void*>(&pango_language_from_string));
}

}  // namespace
}  // namespace kolvex
