/*
 * Feeds truncated, random and oversized definitions to LeaDefinicion and checks what must hold
 * whatever the input. The tests only build bytes. Feed writes them to a temporary file, reads that
 * into a report of its own, and then inspects the owner links and note positions whether or not
 * the reading ended in an error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

// Whatever the bytes, reading ends, leaves a consistent report, and fails, if
// at all, only with the library's own error.
class DefinitionFuzz : public ::testing::Test {
 protected:
  void Feed(const std::string& bytes) {
    TempFile file(bytes);
    TQRep report;
    std::vector<ReadNote> notes;
    try {
      LeaDefinicion(report, file.path(), ReadOptions{&notes});
    } catch (const KolvexError& e) {
      // With position 0, rfind can match only at the start, so this tests for a prefix. An
      // exception of another type is not caught here and fails the test.
      EXPECT_EQ(std::string(e.what()).rfind("ERROR:", 0), 0u) << e.what();
    }
    for (const TQRBand* band : report.Bands()) {
      // A failed ASSERT leaves Feed only; the calling test goes on with its next input.
      ASSERT_EQ(band->Owner(), &report);
      for (const TQRPrintable* field : band->Controls()) ASSERT_EQ(field->Parent(), band);
    }
    for (const ReadNote& note : notes) {
      ASSERT_GE(note.line, 1);
      ASSERT_GE(note.column, 1);
    }
  }

  static std::string Example() {
    std::ifstream in(KOLVEX_SOURCE_DIR "/examples/ticket.def", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  MessageCapture messages;  // names in use must not open a box
  // The constant seed and a new fixture for each test make the inputs the same on every run with
  // the same standard library.
  std::mt19937 random{20240611};
};

TEST_F(DefinitionFuzz, EveryTruncationOfTheExample) {
  const std::string example = Example();
  // If the example could not be opened, the loop below would feed one empty text and pass.
  ASSERT_FALSE(example.empty());
  // The bound is inclusive, so both the empty text and the whole example are fed.
  for (std::size_t n = 0; n <= example.size(); ++n) Feed(example.substr(0, n));
}

TEST_F(DefinitionFuzz, RandomBytes) {
  std::uniform_int_distribution<int> byte(0, 255), length(0, 2000);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(length(random), '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    Feed(bytes);
  }
}

// Keywords, names and values in random order reach far more of the readers
// than random bytes do.
TEST_F(DefinitionFuzz, RandomWordsOfTheLanguage) {
  const std::vector<std::string> words = {
      "BANDA",      "CAMPO",     "TITULO", "DETALLE", "SUBDETALLE", "HIJA",       "MASTER",
      "ENCABEZADO", "PIE",       "ALTO",   "ANCHO",   "MARGEN",     "FUENTE",     "PAPEL",
      "MEDIDA",     "COLUMNAS",  "AVANCE", "PAGINA",  "COLUMNA",    "ALPIE",      "VALOR",
      "SISTEMA",    "CONSTANTE", "FIGURA", "BARRAS",  "IMAGEN",     "TIPO",       "PLUMA",
      "AUTOANCHO",  "EXPANDE",   "PARTIR", "FORMATO", "NEGRITA",    "ROJO",       "A4",
      "A",          "B",         "C",      "1",       "2.5",        "10",         "1.2.3",
      "'x y'",      "''",        "REM",    "--",      "/*",         "*/",         "'",
      "\"",         "=",         ",",      "\n",      "\x1a",       "CARACTERES", "'it''s'"};
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1), length(0, 300);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    // The space keeps neighbouring words apart as tokens, though a quote or comment mark may still
    // swallow those after it.
    for (std::size_t n = length(random); n > 0; --n) text += words[pick(random)] + " ";
    Feed(text);
  }
}

TEST_F(DefinitionFuzz, MegabytesOfGarbageAndLongTokens) {
  std::string text = "BANDA B DETALLE CAMPO X ";
  std::uniform_int_distribution<int> byte(0, 255);
  // Each pass adds 2004 bytes of long tokens and up to 500 random ones, so it takes about 1,250
  // passes to reach 3 MiB.
  while (text.size() < 3 * 1024 * 1024) {
    text += std::string(1000, 'W') + " '" + std::string(1000, 'q') + "' ";
    for (int i = 0; i < 500; ++i) {
      const char c = static_cast<char>(byte(random));
      // Byte 26 ends a definition, so a single one would leave the rest of the text unread.
      if (c != 26) text.push_back(c);
    }
  }
  Feed(text);
}

}  // namespace
}  // namespace kolvex::testing
