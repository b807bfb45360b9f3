#include <gtest/gtest.h>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using M = ColorModel;
using S = SampleType;

namespace {
CodecResult<RasterImage> decode_file(const std::string& name, const DecodeLimits& limits = {}) {
  const auto bytes = read_fixture(name);
  return decode(identify(as_bytes(bytes)).value_or(ImageFormat::Png), as_bytes(bytes), limits);
}
}  // namespace

TEST(RasterDecode, BmpAndTgaMatchImageMagick) {
  for (const char* name : {"rgb.bmp", "rgb.tga"}) {
    auto img = decode_file(name);
    ASSERT_TRUE(img) << name << ": " << img.error().display();
    EXPECT_EQ(img->color_model, ColorModel::Rgb) << name;
    EXPECT_EQ(img->pixels, read_fixture("ref/rgb_bmp.rgb")) << name;
  }
  auto bmp = decode_file("rgb.bmp");
  ASSERT_TRUE(bmp->metadata.resolution_dpi);  // 3780 pixels per metre
  EXPECT_EQ(bmp->metadata.resolution_dpi->first, 96.0f);
}

TEST(RasterDecode, GifFramesAndHdrFloats) {
  auto gif = decode_file("anim.gif");
  ASSERT_TRUE(gif) << gif.error().display();
  ASSERT_EQ(gif->notes.size(), 1u);
  EXPECT_EQ(std::get<note::FrameCount>(gif->notes[0]).count, 3u);
  EXPECT_EQ(gif->pixels[0], 255);  // the first frame is red
  auto hdr = decode_file("rgb_hdr.hdr");
  ASSERT_TRUE(hdr) << hdr.error().display();
  EXPECT_EQ(hdr->sample_type, SampleType::F32);
  EXPECT_NEAR((*hdr->f32_samples())[0], 1.0f, 0.02f);
}

TEST(RasterDecode, SizeGuards) {
  // A 100-byte TGA declaring 10000 x 10000 RGB pixels.
  std::vector<std::uint8_t> tga(100, 0);
  tga[2] = 2;
  tga[12] = 0x10, tga[13] = 0x27, tga[14] = 0x10, tga[15] = 0x27;
  tga[16] = 24;
  auto r = decode(ImageFormat::Tga, as_bytes(tga), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "limit exceeded: a 100 byte file cannot hold 300000000 bytes of image data");
  EXPECT_EQ(decode(ImageFormat::Qoi, {}, {}).error().kind, CodecError::Kind::Unsupported);
}

TEST(DdsDecode, TexturesThroughTheDispatch) {
  auto plain = decode_file("rgb.dds");
  ASSERT_TRUE(plain) << plain.error().display();
  EXPECT_EQ(plain->convert(M::Rgb, S::U8).pixels, read_fixture("ref/rgb8.rgb"));
  auto dxt1 = decode_file("dxt1.dds");
  ASSERT_TRUE(dxt1) << dxt1.error().display();
  EXPECT_EQ(dxt1->color_model, M::Rgba);
  // ImageMagick rounds the interpolated colours its own way: within a few steps of ours.
  const auto ours = dxt1->convert(M::Rgb, S::U8).pixels, theirs = read_fixture("ref/dxt1.rgb");
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 3) << i;
  DecodeLimits l;
  l.max_alloc = 100;
  EXPECT_EQ(decode_file("dxt1.dds", l).error().message, "768 bytes exceed max_alloc 100");
}

TEST(OpenExr, RoundTripsAndLimits) {
  for (auto [m, s] : {std::pair{M::Rgba, S::F16}, std::pair{M::Gray, S::F32}, std::pair{M::Rgb, S::F32}}) {
    std::vector<float> v(7 * 5 * channels(m));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 9) * 0.125f;
    auto img = *RasterImage::from_f32_samples(7, 5, m, v);
    if (s == S::F16) img = img.convert(m, S::F16);
    EncodeOptions o;
    o.exr_compression = s == S::F16 ? 4 : 3;
    auto bytes = encode(img, ImageFormat::OpenExr, o);
    ASSERT_TRUE(bytes) << bytes.error().display();
    EXPECT_EQ(identify(as_bytes(*bytes)), ImageFormat::OpenExr);
    auto back = decode(ImageFormat::OpenExr, as_bytes(*bytes), {});
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->color_model, m);
    EXPECT_EQ(back->sample_type, s);
    EXPECT_EQ(back->pixels, img.pixels);
  }
  const auto u8 = *RasterImage::make(2, 2, M::Rgb, S::U8, ByteBuffer(12, 255));
  auto bytes = encode(u8, ImageFormat::OpenExr, {});
  ASSERT_TRUE(bytes);
  DecodeLimits l;
  l.max_alloc = 40;
  EXPECT_EQ(decode(ImageFormat::OpenExr, as_bytes(*bytes), l).error().message, "48 bytes exceed max_alloc 40");
  auto cut = *bytes;
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode(ImageFormat::OpenExr, as_bytes(cut), {}));
}
