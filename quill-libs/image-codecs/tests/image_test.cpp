#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image_codecs/color.hpp"
#include "image_codecs/image.hpp"
#include "image_codecs/limits.hpp"

using namespace image_codecs;

namespace {
RasterImage make(std::uint32_t w, std::uint32_t h, ColorModel m, SampleType t, ByteBuffer px) {
  auto r = RasterImage::make(w, h, m, t, std::move(px));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  return std::move(*r);
}
}  // namespace

TEST(RasterImage, ConstructionChecksTheBufferLength) {
  EXPECT_TRUE(RasterImage::make(0, 0, ColorModel::Rgb, SampleType::U8, {}).has_value());
  auto bad = RasterImage::make(2, 2, ColorModel::Rgb, SampleType::U8, ByteBuffer(10));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "invalid image: buffer has 10 bytes, expected 12 for 2x2 Rgb U8");
  auto huge = RasterImage::make(4294967295u, 4294967295u, ColorModel::CmykA, SampleType::F32, {});
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "image size overflows usize");
}

TEST(RasterImage, ErrorTextsNameFormatAndKind) {
  EXPECT_EQ(CodecError::unknown_format().display(), "unrecognized image format");
  EXPECT_EQ(CodecError::unsupported(ImageFormat::Pcx, "x").display(), "Pcx: x");
  EXPECT_EQ(CodecError::malformed(ImageFormat::Jpeg, "y").display(), "Jpeg: malformed data: y");
  EXPECT_EQ(CodecError::limit("z").display(), "limit exceeded: z");
  EXPECT_EQ(CodecError::encode(ImageFormat::Ico, "w").display(), "Ico: encode failed: w");
  EXPECT_NE(CodecError::malformed(ImageFormat::Png, "m").debug().find("message"), std::string::npos);
}

TEST(RasterImage, IntegerConversionsRoundToNearest) {
  struct Case { std::uint16_t in; std::uint8_t out; };
  for (auto c : {Case{0x8080, 0x80}, Case{0x807F, 0x80}, Case{0x0080, 0}, Case{0x0081, 1}, Case{0xFFFF, 0xFF}}) {
    auto img = *RasterImage::from_u16_samples(1, 1, ColorModel::Gray, {c.in});
    EXPECT_EQ(img.convert(ColorModel::Gray, SampleType::U8).pixels[0], c.out) << std::hex << c.in;
  }
  auto u8 = make(1, 1, ColorModel::Gray, SampleType::U8, {0xAB});
  EXPECT_EQ(*u8.convert(ColorModel::Gray, SampleType::U16).u16_samples(), std::vector<std::uint16_t>{0xABAB});
}

TEST(RasterImage, ModelConversions) {
  auto red = make(1, 1, ColorModel::Rgb, SampleType::U8, {255, 0, 0});
  EXPECT_EQ(red.convert(ColorModel::Gray, SampleType::U8).pixels, ByteBuffer{54});
  auto black = make(1, 1, ColorModel::Rgb, SampleType::U8, {0, 0, 0});
  EXPECT_EQ(black.convert(ColorModel::Cmyk, SampleType::U8).pixels, (ByteBuffer{0, 0, 0, 255}));
  auto white = make(1, 1, ColorModel::Rgb, SampleType::U8, {255, 255, 255});
  EXPECT_EQ(white.convert(ColorModel::Cmyk, SampleType::U8).pixels, (ByteBuffer{0, 0, 0, 0}));
  auto no_ink = make(1, 1, ColorModel::Cmyk, SampleType::U8, {0, 0, 0, 0});
  EXPECT_EQ(no_ink.convert(ColorModel::Rgb, SampleType::U8).pixels, (ByteBuffer{255, 255, 255}));
  auto floats = *RasterImage::from_f32_samples(3, 1, ColorModel::Gray, {-0.5f, 1.5f, std::nanf("")});
  EXPECT_EQ(floats.convert(ColorModel::Gray, SampleType::U8).pixels, (ByteBuffer{0, 255, 0}));
  auto gray = make(2, 1, ColorModel::Gray, SampleType::U8, {1, 2});
  EXPECT_EQ(gray.convert(ColorModel::GrayA, SampleType::U8).pixels, (ByteBuffer{1, 255, 2, 255}));
  auto ga = make(1, 1, ColorModel::GrayA, SampleType::U8, {7, 9});
  EXPECT_EQ(ga.convert(ColorModel::Gray, SampleType::U8).pixels, ByteBuffer{7});
  auto ga16 = *RasterImage::from_u16_samples(1, 1, ColorModel::GrayA, {0x1234, 0x8080});
  EXPECT_EQ(ga16.convert(ColorModel::Rgba, SampleType::U8).pixels, (ByteBuffer{0x12, 0x12, 0x12, 0x80}));
}

TEST(RasterImage, ProfileKeptOnlyWithinTheFamily) {
  auto img = make(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3});
  img.icc_profile = ByteBuffer{1, 2};
  img.cicp = Cicp{1, 13, 0, true};
  img.metadata.extra_samples.push_back({ByteBuffer{1, 2, 3}, 0});  // wrong length for one pixel
  auto gray = img.convert(ColorModel::Gray, SampleType::U16);
  EXPECT_FALSE(gray.icc_profile);
  EXPECT_FALSE(gray.cicp);
  EXPECT_EQ(gray.metadata.extra_samples[0].samples, (ByteBuffer{1, 2, 3}));
  auto rgba = img.convert(ColorModel::Rgba, SampleType::U8);
  EXPECT_TRUE(rgba.icc_profile);
  EXPECT_TRUE(rgba.cicp);
}

TEST(RasterImage, LabRoundTripsThroughRgb) {
  for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
    const auto lab = rgb_to_lab(v, v * 0.5f, 1.0f - v);
    const auto rgb = lab_to_rgb(lab[0], lab[1], lab[2]);
    EXPECT_NEAR(rgb[0], v, 2e-3);
    EXPECT_NEAR(rgb[1], v * 0.5f, 2e-3);
    EXPECT_NEAR(rgb[2], 1.0f - v, 2e-3);
  }
}

TEST(RasterImage, HalfFloatConversion) {
  EXPECT_EQ(float_to_half(1.0f), 0x3C00);
  EXPECT_EQ(half_to_float(0x3C00), 1.0f);
  EXPECT_EQ(float_to_half(65504.0f), 0x7BFF);
  EXPECT_EQ(float_to_half(1e9f), 0x7C00);
  EXPECT_EQ(half_to_float(0x0001), std::ldexp(1.0f, -24));
  EXPECT_TRUE(std::isnan(half_to_float(float_to_half(std::nanf("")))));
}

TEST(DecodeLimits, ChecksInOrder) {
  DecodeLimits l;
  EXPECT_EQ(l.check_dimensions(0, 5).error().display(), "invalid image: zero-sized image 0x5");
  l.max_width = 100;
  l.max_height = 50;
  EXPECT_EQ(l.check_dimensions(101, 1).error().message, "dimensions 101x1 exceed max 100x50");
  EXPECT_TRUE(l.check_dimensions(100, 1));
  DecodeLimits p;
  p.max_pixels = 10000;
  EXPECT_TRUE(p.check_dimensions(100, 100));
  EXPECT_EQ(p.check_dimensions(100, 101).error().message, "10100 pixels exceed max 10000");
  DecodeLimits a;
  a.max_alloc = 29999;
  EXPECT_EQ(a.check_image(100, 100, ColorModel::Rgb, SampleType::U8).error().message, "30000 bytes exceed max_alloc 29999");
  a.max_alloc = 30000;
  EXPECT_TRUE(a.check_image(100, 100, ColorModel::Rgb, SampleType::U8));
  EXPECT_TRUE(DecodeLimits::check_file_holds(1048576, 0, 7));
  EXPECT_EQ(DecodeLimits::check_file_holds(1048577, 0, 7).error().message,
            "a 0 byte file cannot hold 1048577 bytes of image data");
  EXPECT_TRUE(DecodeLimits::check_file_holds(UINT64_MAX - 1, UINT64_MAX / 2, 4));  // overflowing ratio: unlimited
  EXPECT_TRUE(try_zeroed_buffer(0)->empty());
  EXPECT_FALSE(try_zeroed_buffer(UINT64_MAX));
}
