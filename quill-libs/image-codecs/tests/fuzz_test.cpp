// Mutated fixtures fed to identification, the size probe and the decoders: every input must give an image or a
// clear error, never a crash or an allocation past the limits. Deterministic and bounded.
#include <gtest/gtest.h>

#include <random>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;

namespace {

void put_be32(std::vector<std::uint8_t>& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// One random change of the kinds that break readers: cuts, flipped bytes, absurd sizes and lengths, copies.
std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> s, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  static const std::uint32_t kAbsurd[] = {0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65500, 100000};
  switch (rng() % 7) {
    case 0: s.resize(pick(s.size() + 1)); break;
    case 1:
      for (int k = 0; k < 8 && !s.empty(); ++k) s[pick(s.size())] = static_cast<std::uint8_t>(rng());
      break;
    case 2: put_be32(s, pick(s.size()), kAbsurd[pick(std::size(kAbsurd))]); break;
    case 3:  // the header's size fields: PNG IHDR width/height, JPEG frame height/width
      put_be32(s, 16 + 4 * pick(2), kAbsurd[pick(std::size(kAbsurd))]);
      break;
    case 4: {
      const std::size_t a = pick(s.size()), n = pick(std::min<std::size_t>(512, s.size() - a + 1));
      const std::vector<std::uint8_t> copy(s.begin() + a, s.begin() + a + n);
      s.insert(s.begin() + pick(s.size() + 1), copy.begin(), copy.end());
      break;
    }
    case 5: {
      const std::size_t a = pick(s.size() + 1), n = std::min(s.size() - a, pick(64));
      s.erase(s.begin() + a, s.begin() + a + n);
      break;
    }
    default:
      for (std::size_t i = pick(s.size()); i < s.size() && i < 4096; i += 1 + pick(16)) s[i] = 0xFF;
      break;
  }
  return s;
}

}  // namespace

TEST(Fuzz, MutatedFixturesEndInAnImageOrAnError) {
  DecodeLimits limits;
  // Small limits keep every run short: the fixtures are tiny, and a mutated size field must hit the limits.
  limits.max_alloc = 1u << 20;
  limits.max_pixels = 1u << 16;
  std::mt19937_64 rng(20261217);
  std::size_t images = 0, errors = 0;
  std::vector<std::vector<std::uint8_t>> originals;
  for (const auto& name : fixture_names()) originals.push_back(read_fixture(name));
  // Formats without a second tool to make fixtures: files written by our own encoders.
  const auto rgb = *RasterImage::make(16, 12, ColorModel::Rgb, SampleType::U8, read_fixture("ref/rgb8.rgb"));
  originals.push_back(*encode(rgb, ImageFormat::OpenExr, {}));
  originals.push_back(*encode(rgb, ImageFormat::JpegLs, {}));
  for (const auto& original : originals) {
    for (int round = 0; round < 300; ++round) {
      auto bytes = mutate(original, rng);
      if (round % 3 == 2) bytes = mutate(std::move(bytes), rng);
      const Bytes b = as_bytes(bytes);
      const auto format = identify(b);
      (void)probe_size(b, limits);
      for (ImageFormat f : {format.value_or(ImageFormat::Png), ImageFormat::Png, ImageFormat::Jpeg}) {
        auto r = decode(f, b, limits);
        if (r) {
          ++images;
          ASSERT_LE(r->pixels.size(), limits.max_alloc);
          ASSERT_EQ(r->pixels.size(), std::size_t{r->width} * r->height * r->bytes_per_pixel());
        } else {
          ++errors;
          ASSERT_FALSE(r.error().display().empty());
        }
      }
    }
  }
  EXPECT_GT(images, 0u) << errors;
  EXPECT_GT(errors, 0u);
}
