// The decoder process failing in every way it can: each becomes a damaged
// picture's message, and the host goes on. Stand-in decoders are scripts
// named by KOLVEX_PICTURE_DECODER.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "../integration/StandardErrorCapture.h"
#include "PictureFixtures.h"
#include "engine/Controls.h"
#include "engine/KolvexError.h"

namespace kolvex {
namespace {

// The stand-in decoder for as long as it lives.
class DecoderProgram {
 public:
  explicit DecoderProgram(const std::string& path) {
    setenv("KOLVEX_PICTURE_DECODER", path.c_str(), 1);
  }
  DecoderProgram(const DecoderProgram&) = delete;
  DecoderProgram& operator=(const DecoderProgram&) = delete;
  ~DecoderProgram() { unsetenv("KOLVEX_PICTURE_DECODER"); }
};

struct FailingDecoder {
  const char* Name;
  const char* Script;  // the body of a shell script
  const char* Error;   // a part of the message
  int Starts;          // decoders started: one that ends is tried again in a fresh one
};

void PrintTo(const FailingDecoder& c, std::ostream* os) { *os << c.Name; }

const FailingDecoder kFailingDecoders[] = {
    {"Aborts", "echo 'assertion failed' >&2\nkill -ABRT $$\n", "senal 6 SIGABRT", 2},
    {"Segfaults", "kill -SEGV $$\n", "senal 11 SIGSEGV", 2},
    {"ExitsWithoutAnswer", "exit 0\n", "termino con el codigo 0", 2},
    {"AnswersHalf", "printf 'KVA1'\nexit 1\n", "termino con el codigo 1", 2},
    // The answer's header says a million by a million pixels: refused, never allocated.
    {"AnswersAHugePicture",
     "printf 'KVA1\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000"
     "\\100\\102\\017\\000\\100\\102\\017\\000\\000\\000\\000\\000'\n",
     "termino con el codigo 0", 2},
    {"AnswersAnError",
     "printf 'KVA1\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000"
     "\\000\\000\\000\\000\\000\\000\\000\\000\\006\\000\\000\\000ERROR!'\n",
     "(ERROR!)", 1},
    // Waits longer than the host does: killed after the host's 30 seconds, twice.
    {"Hangs", "exec sleep 600\n", "no termino en 30 s", 2},
};

int Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

class PictureDecoderProcessTest : public ::testing::TestWithParam<FailingDecoder> {
 protected:
  testing::TempDir dir_;
};

TEST_P(PictureDecoderProcessTest, AFailingDecoderIsADamagedPictureAndTheHostGoesOn) {
  const FailingDecoder& c = GetParam();
  const auto script = dir_ / "decoder.sh";
  std::ofstream(script) << "#!/bin/sh\necho >>\"${0%/*}/starts\"\n" << c.Script;
  chmod(script.c_str(), 0700);
  auto decoder = std::make_unique<DecoderProgram>(script);
  const auto picture = dir_ / "logo.bmp";
  testing::WriteBytes(picture, testing::MakeBmp(8, 8, 0xFF0000));

  TQRImage image(nullptr);
  StandardErrorCapture standardError(dir_ / "stderr.txt");
  try {
    image.LoadPicture(picture);
    FAIL() << "loaded";
  } catch (const KolvexError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("ERROR: Imagen danada: " + picture + " (", 0), 0u) << text;
    EXPECT_NE(text.find(c.Error), std::string::npos) << text;
  }
  EXPECT_EQ(standardError.Text(), "");
  EXPECT_EQ(image.Picture, nullptr);
  EXPECT_EQ(Lines(dir_ / "starts"), c.Starts);

  decoder.reset();  // the real decoder takes the same picture
  image.LoadPicture(picture);
  ASSERT_NE(image.Picture, nullptr);
  EXPECT_EQ(image.Picture->Width, 8);
}

INSTANTIATE_TEST_SUITE_P(Decoders, PictureDecoderProcessTest, ::testing::ValuesIn(kFailingDecoders),
                         [](const auto& info) { return std::string(info.param.Name); });

// A decoder that ends for a reason of its own (killed from outside, out of
// memory) does not blame a healthy picture: a fresh decoder decodes it.
struct EndedOnce {
  const char* Name;
  const char* FirstRun;  // what the first decoder does; the next is the real one
};

void PrintTo(const EndedOnce& c, std::ostream* os) { *os << c.Name; }

const EndedOnce kEndedOnce[] = {
    {"KilledFromOutside", "kill -KILL $$\n"},
    {"KilledHalfWayThroughTheRequest", "head -c 8 >/dev/null\nkill -KILL $$\n"},
    {"CrashedForWantOfMemory", "kill -SEGV $$\n"},
};

class PictureDecoderEndedOnceTest : public ::testing::TestWithParam<EndedOnce> {
 protected:
  testing::TempDir dir_;
};

TEST_P(PictureDecoderEndedOnceTest, AFreshDecoderDecodesTheHealthyPicture) {
  const auto script = dir_ / "decoder.sh";
  std::ofstream(script) << "#!/bin/sh\necho >>\"${0%/*}/starts\"\n"
                        << "if [ ! -e \"${0%/*}/ended\" ]; then\n  : >\"${0%/*}/ended\"\n  "
                        << GetParam().FirstRun << "fi\nexec " << KOLVEX_BINARY_DIR
                        << "/kolvex/kolvex-pictures\n";
  chmod(script.c_str(), 0700);
  DecoderProgram decoder(script);
  const auto picture = dir_ / "logo087.bmp";
  testing::WriteBytes(picture, testing::MakeBmp(8, 8, 0xFF0000));
  TQRImage image(nullptr);
  EXPECT_NO_THROW(image.LoadPicture(picture));
  ASSERT_NE(image.Picture, nullptr);
  EXPECT_EQ(image.Picture->Width, 8);
  EXPECT_EQ(Lines(dir_ / "starts"), 2);
}

INSTANTIATE_TEST_SUITE_P(Decoders, PictureDecoderEndedOnceTest, ::testing::ValuesIn(kEndedOnce),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PictureDecoderProcessMissingTest, NoDecoderProgramIsAClearError) {
  testing::TempDir dir;
  const auto picture = dir / "logo.bmp";
  testing::WriteBytes(picture, testing::MakeBmp(4, 4, 0));
  DecoderProgram decoder(dir / "none");
  TQRImage image(nullptr);
  try {
    image.LoadPicture(picture);
    ADD_FAILURE() << "loaded";
  } catch (const KolvexError& e) {
    EXPECT_NE(std::string(e.what()).find("No se puede iniciar el decodificador"), std::string::npos)
        << e.what();
  }
}

// A decoder that ended after its last picture (idle, or ended from outside)
// is started again for the next one, which loads as if nothing happened.
TEST(PictureDecoderProcessRestartTest, ADecoderThatEndedBetweenPicturesIsStartedAgain) {
  testing::TempDir dir;
  const auto picture = dir / "logo.ico";
  const auto bytes = testing::MakeWithPixbuf("ico", 16, 16, 0x00FF00);
  testing::WriteBytes(picture, bytes);
  const auto script = dir / "one-picture.sh";
  // Reads one request, answers 1 x 1 pixel, then ends.
  std::ofstream(script)
      << "#!/bin/sh\nhead -c " << 20 + bytes.size()
      << " >/dev/null\n"
         "printf 'KVA1\\000\\000\\000\\000\\001\\000\\000\\000\\001\\000\\000\\000"
         "\\001\\000\\000\\000\\001\\000\\000\\000\\000\\000\\000\\000\\377\\377\\377\\377'\n";
  chmod(script.c_str(), 0700);
  DecoderProgram decoder(script);
  TQRImage image(nullptr);
  for (int round = 0; round < 3; ++round) {
    image.ClearPicture();
    EXPECT_NO_THROW(image.LoadPicture(picture)) << "round " << round;
    ASSERT_NE(image.Picture, nullptr);
    EXPECT_EQ(image.Picture->Width, 1);  // the icon's header tells no size: the decoder's
  }
}

}  // namespace
}  // namespace kolvex
