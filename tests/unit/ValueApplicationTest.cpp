/*
 * Checks how a report turns a supplied value into the content of text, barcode, shape and picture
 * fields. The fixture gives each test a fresh report with one title band. The test adds fields to
 * that band, passes values through FijarValor and reads the fields' members back. The last test
 * goes in through AlmaceneItem instead, to see that an error raised while a value is applied
 * reaches the caller.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ReportFixture.h"

namespace kolvex::testing {
namespace {

class ValueApplication : public ::testing::Test {
 protected:
  void SetUp() override { band = &AddBand(report, rbTitle, "B", 0); }
  TQRep report;
  TQRBand* band = nullptr;
};

TEST_F(ValueApplication, TextKindsTakeTheValueOrOneSpace) {
  auto& label = AddField<TQRLabel>(report, *band);
  auto& sys = AddField<TQRSysData>(report, *band);
  auto& expr = AddField<TQRExpr>(report, *band);
  struct Case {
    std::string value, caption, text, expression;
  };
  // The expression field receives a quoted literal, not bare text, so a quote inside the value is
  // doubled: it's becomes 'it''s'. An empty value turns into one space in all three kinds.
  for (const Case& c : {Case{"abc", "abc", "abc", "'abc'"}, Case{"", " ", " ", "' '"},
                        Case{"it's", "it's", "it's", "'it''s'"}}) {
    for (TQRPrintable* f : std::initializer_list<TQRPrintable*>{&label, &sys, &expr})
      report.FijarValor(*f, c.value);
    EXPECT_EQ(label.Caption, c.caption);
    EXPECT_EQ(sys.Text, c.text);
    EXPECT_EQ(expr.Expression, c.expression);
  }
  // Evaluating the literal gives at most 255 characters: of 300 supplied, 45 are dropped.
  report.FijarValor(expr, std::string(300, 'q'));
  EXPECT_EQ(EvaluateExpression(expr.Expression), std::string(255, 'q'));
}

TEST_F(ValueApplication, BarcodeSymbologyFollowsTheValueLength) {
  auto& bar = AddField<TBarCode>(report, *band);
  struct Step {
    TBarType before;
    int length;
    TBarType after;
  };
  // EAN-8, EAN-13 and UPC-A switch among themselves by length: 13 digits give btEAN13, 12 or 11
  // give btUPCA, 8 or 7 give btEAN8. Ten digits leave btEAN13 alone, and the Code 128 and Code 39
  // steps keep their type.
  for (const Step& s :
       {Step{btEAN13, 8, btEAN8}, Step{btEAN8, 13, btEAN13}, Step{btEAN13, 12, btUPCA},
        Step{btUPCA, 13, btEAN13}, Step{btEAN8, 7, btEAN8}, Step{btUPCA, 7, btEAN8},
        Step{btEAN8, 11, btUPCA}, Step{btCode128, 13, btCode128}, Step{btEAN13, 10, btEAN13},
        Step{btCode39, 8, btCode39}}) {
    bar.BarType = s.before;
    const std::string value(s.length, '1');
    report.FijarValor(bar, value);
    EXPECT_EQ(bar.BarType, s.after) << s.before << " with " << s.length << " digits";
    EXPECT_EQ(bar.Text, value);
  }
  // The last step left btCode39, so this shows that an empty value clears the text and keeps the
  // type.
  report.FijarValor(bar, "");
  EXPECT_EQ(bar.Text, "");
  EXPECT_EQ(bar.BarType, btCode39);
}

TEST_F(ValueApplication, ShapeIgnoresValues) {
  auto& shape = AddField<TQRShape>(report, *band);
  report.FijarValor(shape, "anything");
  EXPECT_EQ(shape.Shape, qrsRectangle);
}

TEST_F(ValueApplication, MissingPictureRaisesAndKeepsThePicture) {
  auto& image = AddField<TQRImage>(report, *band);
  auto previous = std::make_shared<TPicture>();
  image.Picture = previous;
  // The old pointer must survive a failed load; only the empty value further down resets it.
  EXPECT_THROW(report.FijarValor(image, "/nonexistent/logo.bmp"), KolvexError);
  EXPECT_EQ(image.Picture, previous);
  EXPECT_THROW(report.FijarValor(image, "logo.gif"), KolvexError);
  EXPECT_EQ(image.Picture, previous);
  report.FijarValor(image, "");
  EXPECT_EQ(image.Picture, nullptr);
}

TEST_F(ValueApplication, ErrorFromAPictureOfAOncePrintedBandReachesTheCaller) {
  AddField<TQRImage>(report, *band);
  EXPECT_THROW(report.AlmaceneItem(0, 0, "/nonexistent.jpg"), KolvexError);
  EXPECT_EQ(report.Capacidad, 0);
}

}  // namespace
}  // namespace kolvex::testing
