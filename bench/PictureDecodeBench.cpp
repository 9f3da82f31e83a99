// What decoding a picture in the decoder process costs beside decoding it in
// the host's process: the same picture, the same size, both ways. A picture
// is decoded once when its value is given (a 64-pixel probe) and once per
// output at the size it is shown.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "PictureFixtures.h"
#include "engine/PictureDecoderChecks.h"
#include "platform/posix/PictureDecoderProcess.h"
#include "platform/posix/pictures/PixbufDecoder.h"

namespace kolvex {
namespace {

TPicture Picture(PictureFormat format, testing::ByteVector bytes) {
  TPicture picture;
  picture.Format = format;
  picture.Bytes = std::move(bytes);
  return picture;
}

TPicture FixtureFile(const char* name) {
  std::ifstream in(std::string(KOLVEX_SOURCE_DIR) + "/tests/fixtures/hostile/" + name,
                   std::ios::binary);
  return Picture(PictureFormat::Metafile,
                 {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

TPicture Sample(int which) {
  switch (which) {
    case 0:
      return Picture(PictureFormat::Bitmap, testing::MakeBmp(400, 200, 0x336699));
    case 1:
      return Picture(PictureFormat::Jpeg, testing::MakeWithPixbuf("jpeg", 400, 200, 0x336699));
    case 2:
      return Picture(PictureFormat::Metafile, testing::MakeWmf(true));
    case 3:
      return Picture(PictureFormat::Metafile, testing::MakeEmf());
    default:
      return FixtureFile("wmf-with-bitmap.wmf");
  }
}

const char* kSampleNames[] = {"bmp 400x200", "jpeg 400x200", "wmf", "emf", "wmf with bitmap"};

// range(0): the sample; range(1): 64 for the probe, else the side it is shown at.
DecodeSize SizeFor(const benchmark::State& state, const TPicture& picture) {
  const int side = static_cast<int>(state.range(1));
  if (side == 64) return {DecodeRule::Within, 64, 64};
  const bool metafile = picture.Format == PictureFormat::Metafile;
  return {metafile ? DecodeRule::Exact : DecodeRule::NoLarger, side, side / 2};
}

void BM_DecodeInChildProcess(benchmark::State& state) {
  const TPicture picture = Sample(static_cast<int>(state.range(0)));
  const DecodeSize size = SizeFor(state, picture);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeInChildProcess(picture, size).Pixels.data());
  state.SetLabel(kSampleNames[state.range(0)]);
}

void BM_DecodeInHostProcess(benchmark::State& state) {
  const TPicture picture = Sample(static_cast<int>(state.range(0)));
  const DecodeSize size = SizeFor(state, picture);
  const PictureKind kind = CheckPictureBytes(picture.Format, picture.Bytes).Kind;
  for (auto _ : state) benchmark::DoNotOptimize(DecodePixels(picture, kind, size).Pixbuf.get());
  state.SetLabel(kSampleNames[state.range(0)]);
}

// The first picture of a host process also starts the decoder: each round
// here names the program another way, so each starts a fresh one.
void BM_DecodeInFreshChildProcess(benchmark::State& state) {
  const TPicture picture = Sample(static_cast<int>(state.range(0)));
  const DecodeSize size = SizeFor(state, picture);
  const std::string program = std::string(KOLVEX_BINARY_DIR) + "/kolvex/kolvex-pictures";
  const std::string other = std::string(KOLVEX_BINARY_DIR) + "/kolvex/../kolvex/kolvex-pictures";
  bool flip = false;
  for (auto _ : state) {
    setenv("KOLVEX_PICTURE_DECODER", (flip = !flip) ? program.c_str() : other.c_str(), 1);
    benchmark::DoNotOptimize(DecodeInChildProcess(picture, size).Pixels.data());
  }
  unsetenv("KOLVEX_PICTURE_DECODER");
  state.SetLabel(kSampleNames[state.range(0)]);
}

void Samples(benchmark::internal::Benchmark* b) {
  for (int sample = 0; sample < 5; ++sample)
    for (int side : {64, 800}) b->Args({sample, side});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DecodeInChildProcess)->Apply(Samples);
BENCHMARK(BM_DecodeInHostProcess)->Apply(Samples);
BENCHMARK(BM_DecodeInFreshChildProcess)
    ->Args({0, 64})
    ->Args({2, 64})
    ->Args({3, 64})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
