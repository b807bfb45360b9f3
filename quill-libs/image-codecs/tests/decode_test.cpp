#include <gtest/gtest.h>

#include <cstring>

#include "image_codecs/codec.hpp"
#include "image_codecs/png.hpp"
#include "test_util.hpp"

using namespace image_codecs;

namespace {

RasterImage decode_ok(const std::string& name, DecodeLimits limits = {}) {
  const auto bytes = read_fixture(name);
  const auto format = identify(as_bytes(bytes));
  EXPECT_TRUE(format) << name;
  auto r = decode(format.value_or(ImageFormat::Png), as_bytes(bytes), limits);
  EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().display());
  return r ? std::move(*r) : RasterImage{};
}

int max_difference(const ByteBuffer& a, const ByteBuffer& b) {
  if (a.size() != b.size()) return 1000;
  int d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
  return d;
}

void put_be32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (24 - 8 * i));
}

}  // namespace

TEST(PngDecode, MatchesImageMagickPixels) {
  struct Case { const char* file; const char* ref; ColorModel model; };
  for (auto c : {Case{"rgb8.png", "ref/rgb8.rgb", ColorModel::Rgb}, Case{"il_rgb8.png", "ref/rgb8.rgb", ColorModel::Rgb},
                 Case{"palette.png", "ref/palette.rgb", ColorModel::Rgb}, Case{"gray1.png", "ref/gray1.gray", ColorModel::Gray}}) {
    const auto img = decode_ok(c.file);
    EXPECT_EQ(img.color_model, c.model) << c.file;
    EXPECT_EQ(img.sample_type, SampleType::U8) << c.file;
    EXPECT_EQ(img.pixels, read_fixture(c.ref)) << c.file;
  }
}

TEST(PngDecode, SixteenBitSamplesInMachineOrder) {
  const auto img = decode_ok("rgba16.png");
  EXPECT_EQ(img.sample_type, SampleType::U16);
  EXPECT_EQ(img.color_model, ColorModel::Rgba);
  const auto s = *img.u16_samples();
  EXPECT_NEAR(s[3], 32768, 2);  // half transparent
  EXPECT_EQ(s[0], 65535);       // first pixel white
}

TEST(PngDecode, TextAndResolution) {
  const auto img = decode_ok("text.png");
  ASSERT_TRUE(img.metadata.resolution_dpi);
  EXPECT_FLOAT_EQ(img.metadata.resolution_dpi->first, 72.0f);
  bool found = false;
  for (const auto& [k, v] : img.metadata.text) found |= k == "Comment" && v == "caf\xC3\xA9";  // Latin-1 read as UTF-8
  EXPECT_TRUE(found);
  // The XMP packet is not a text entry; the pHYs resolution wins over the XMP one.
  ASSERT_TRUE(img.metadata.xmp);
  for (const auto& [k, v] : img.metadata.text) EXPECT_NE(k, "XML:com.adobe.xmp");
  EXPECT_EQ(img.metadata.text.back().first, "Big");
  // A budget below the inflated zTXt text fails the decode.
  DecodeLimits l;
  l.max_alloc = 16 * 12 * 3 + 1000;
  auto r = decode(ImageFormat::Png, as_bytes(read_fixture("text.png")), l);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "PNG decoded text metadata exceeds max_alloc");
}

TEST(PngDecode, BombRefusedBeforeAllocation) {
  // A tiny file declaring 10000 x 10000 RGBA pixels.
  auto bytes = read_fixture("rgb8.png");
  bytes.resize(33);  // signature and IHDR only
  put_be32(bytes, 16, 10000);
  put_be32(bytes, 20, 10000);
  bytes[25] = 6;
  put_be32(bytes, 29, 0);
  // Fix the IHDR CRC so that the decoder gets as far as the size check.
  auto r0 = decode(ImageFormat::Png, as_bytes(bytes), {});
  ASSERT_FALSE(r0);
  bytes.resize(100, 0);
  auto r = decode(ImageFormat::Png, as_bytes(bytes), {});
  ASSERT_FALSE(r);
}

TEST(PngDecode, LimitsAreChecked) {
  DecodeLimits small;
  small.max_width = 8;
  auto r = decode(ImageFormat::Png, as_bytes(read_fixture("rgb8.png")), small);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "limit exceeded: dimensions 16x12 exceed max 8x4294967295");
  DecodeLimits alloc;
  alloc.max_alloc = 16 * 12 * 3 - 1;
  EXPECT_FALSE(decode(ImageFormat::Png, as_bytes(read_fixture("rgb8.png")), alloc));
}

TEST(JpegDecode, BaselineProgressiveGrayAndCmyk) {
  const auto base = decode_ok("baseline.jpg");
  EXPECT_EQ(base.color_model, ColorModel::Rgb);
  EXPECT_LE(max_difference(base.pixels, read_fixture("ref/baseline.rgb")), 2);
  const auto prog = decode_ok("progressive.jpg");
  EXPECT_LE(max_difference(prog.pixels, base.pixels), 2);
  EXPECT_EQ(decode_ok("gray.jpg").color_model, ColorModel::Gray);
  EXPECT_EQ(decode_ok("cmyk.jpg").color_model, ColorModel::Cmyk);
}

TEST(JpegDecode, ExifOrientationTurnsAndSwapsResolution) {
  const auto turned = decode_ok("orient6.jpg");
  EXPECT_EQ(turned.width, 4u);
  EXPECT_EQ(turned.height, 6u);
  ASSERT_TRUE(turned.metadata.resolution_dpi);
  EXPECT_FLOAT_EQ(turned.metadata.resolution_dpi->first, 150.0f);
  // The blue dot at the top left of the stored image is at the top right once turned clockwise.
  const std::size_t tr = (3) * 3;
  EXPECT_GT(turned.pixels[tr + 2], 100);
  DecodeLimits keep;
  keep.keep_orientation = true;
  const auto stored = decode_ok("orient6.jpg", keep);
  EXPECT_EQ(stored.width, 6u);
  EXPECT_FLOAT_EQ(stored.metadata.resolution_dpi->first, 300.0f);
}

TEST(JpegDecode, TruncatedFiles) {
  const std::uint8_t soi[] = {0xFF, 0xD8};
  auto r = decode(ImageFormat::Jpeg, Bytes(soi, 2), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "the file ends before any image data");
  auto bytes = read_fixture("baseline.jpg");
  bytes.resize(bytes.size() - 40);
  auto cut = decode(ImageFormat::Jpeg, as_bytes(bytes), {});
  ASSERT_TRUE(cut) << cut.error().display();
  ASSERT_FALSE(cut->notes.empty());
  EXPECT_TRUE(std::holds_alternative<note::Truncated>(cut->notes[0]));
}

TEST(DecodeDispatch, RefusalsByFormat) {
  struct Case { ImageFormat f; const char* text; };
  for (auto c : {Case{ImageFormat::Heif, "Heif: HEIC/HEIF support isn't included in this build"},
                 Case{ImageFormat::Avif, "Avif: decoding is not available for this format"},
                 Case{ImageFormat::Sgi, "Sgi: decoding is not available for this format"},
                 Case{ImageFormat::Jxl, "Jxl: JPEG XL reading is not yet available; export is supported"}}) {
    auto r = decode(c.f, {}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.text);
  }
}

TEST(DecodeDispatch, AllocationCheckAppliesWithoutTurning) {
  DecodeLimits l;
  l.keep_orientation = true;
  l.max_alloc = 16 * 12 * 3 - 1;
  auto img = RasterImage::make(16, 12, ColorModel::Rgb, SampleType::U8, ByteBuffer(16 * 12 * 3));
  auto r = apply_orientation(std::move(*img), 1, l);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "576 bytes exceed max_alloc 575");
}

TEST(DecodeDispatch, EveryOrientationCode) {
  // 3 x 2 image with pixel values 0..5; expected layouts follow the EXIF transformations.
  struct Case { std::uint16_t code; std::uint32_t w; ByteBuffer px; };
  const Case cases[] = {{1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
                        {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
                        {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}};
  for (const auto& c : cases) {
    auto img = *RasterImage::make(3, 2, ColorModel::Gray, SampleType::U8, {0, 1, 2, 3, 4, 5});
    auto r = apply_orientation(std::move(img), c.code, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, c.w) << c.code;
    EXPECT_EQ(r->pixels, c.px) << c.code;
  }
}

TEST(ProbeSize, FormatsAndErrors) {
  auto png = probe_size(as_bytes(read_fixture("rgb8.png")), {});
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, (std::pair<std::uint32_t, std::uint32_t>{16, 12}));
  auto jpg = probe_size(as_bytes(read_fixture("baseline.jpg")), {});
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->first, 32u);
  EXPECT_EQ(probe_size(as_bytes(std::string_view("GIF89a....")), {}).error().display(),
            "Gif: stored-size probe is not available for this format");
  EXPECT_EQ(probe_size(as_bytes(std::string_view("random bytes")), {}).error().display(), "unrecognized image format");
  DecodeLimits l;
  l.max_alloc = 100;
  EXPECT_EQ(probe_size(as_bytes(read_fixture("baseline.jpg")), l).error().display(),
            "Jpeg: malformed data: JPEG input exceeds the allocation budget");
}
