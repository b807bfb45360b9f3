// Encoding and decoding a 4096 x 4096 RGBA picture as PNG and JPEG, in MB/s of raw pixels; and parallel PNG band
// compression by thread count, to show that it scales with the cores.
#include <benchmark/benchmark.h>

#include <thread>

#include "image_codecs/codec.hpp"
#include "image_codecs/png.hpp"

using namespace image_codecs;

namespace {

constexpr std::uint32_t kSide = 4096;

// A smooth picture with fine detail, closer to a rendered drawing than noise or a flat colour.
const RasterImage& picture() {
  static const RasterImage img = [] {
    ByteBuffer px(std::size_t{kSide} * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        std::uint8_t* p = px.data() + (std::size_t{y} * kSide + x) * 4;
        p[0] = static_cast<std::uint8_t>(x >> 4);
        p[1] = static_cast<std::uint8_t>(y >> 4);
        p[2] = static_cast<std::uint8_t>(((x ^ y) & 64) ? 200 : 40);
        p[3] = 255;
      }
    return *RasterImage::make(kSide, kSide, ColorModel::Rgba, SampleType::U8, std::move(px));
  }();
  return img;
}

void set_rate(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture().pixels.size());
}

void BM_PngEncode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(encode(picture(), ImageFormat::Png, {}));
  set_rate(state);
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngDecode(benchmark::State& state) {
  const auto bytes = *encode(picture(), ImageFormat::Png, {});
  for (auto _ : state) benchmark::DoNotOptimize(decode(ImageFormat::Png, {bytes.data(), bytes.size()}, {}));
  set_rate(state);
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(encode(picture(), ImageFormat::Jpeg, {}));
  set_rate(state);
}
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegDecode(benchmark::State& state) {
  const auto bytes = *encode(picture(), ImageFormat::Jpeg, {});
  for (auto _ : state) benchmark::DoNotOptimize(decode(ImageFormat::Jpeg, {bytes.data(), bytes.size()}, {}));
  set_rate(state);
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The band compressor alone, by thread count (argument).
void BM_PngCompressBands(benchmark::State& state) {
  const auto& img = picture();
  const std::size_t stride = std::size_t{kSide} * 4;
  for (auto _ : state)
    benchmark::DoNotOptimize(png::compress_bands(img.pixels.data(), img.pixels.size(), nullptr, stride, 4,
                                                 png::rows_per_band_for(stride), 6, true,
                                                 static_cast<unsigned>(state.range(0))));
  set_rate(state);
}
BENCHMARK(BM_PngCompressBands)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
