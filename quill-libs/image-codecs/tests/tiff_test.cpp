#include <gtest/gtest.h>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using M = ColorModel;
using S = SampleType;

namespace {
CodecResult<RasterImage> decode_file(const std::string& name, const DecodeLimits& limits = {}) {
  const auto bytes = read_fixture(name);
  return decode(ImageFormat::Tiff, as_bytes(bytes), limits);
}
}  // namespace

TEST(TiffDecode, MatchesImageMagickPixels) {
  auto rgb = decode_file("rgb8_lzw.tif");
  ASSERT_TRUE(rgb) << rgb.error().display();
  EXPECT_EQ(rgb->color_model, M::Rgb);
  EXPECT_EQ(rgb->pixels, read_fixture("ref/rgb8.rgb"));
  auto rgba = decode_file("rgba16_zip.tif");
  ASSERT_TRUE(rgba) << rgba.error().display();
  EXPECT_EQ(rgba->sample_type, S::U16);
  EXPECT_EQ(rgba->color_model, M::GrayA);  // ImageMagick stores the grey picture as grey with alpha
  EXPECT_EQ(rgba->convert(M::Rgba, S::U16).pixels, read_fixture("ref/rgba16.rgba"));
  auto cmyk = decode_file("cmyk.tif");
  ASSERT_TRUE(cmyk) << cmyk.error().display();
  EXPECT_EQ(cmyk->color_model, M::Cmyk);
  EXPECT_EQ(cmyk->pixels, read_fixture("ref/cmyk.cmyk"));
}

TEST(TiffDecode, PaletteAndTilesThroughTheRgbaPath) {
  for (const char* name : {"palette.tif", "tiled.tif"}) {
    auto img = decode_file(name);
    ASSERT_TRUE(img) << name << ": " << img.error().display();
    EXPECT_EQ(img->color_model, M::Rgba) << name;
    const auto rgb = img->convert(M::Rgb, S::U8).pixels;
    EXPECT_EQ(rgb, read_fixture(std::string(name) == "palette.tif" ? "ref/palette.rgb" : "ref/rgb8.rgb")) << name;
  }
}

TEST(TiffDecode, LimitsAndDamage) {
  DecodeLimits small;
  small.max_pixels = 100;
  EXPECT_EQ(decode_file("rgb8_lzw.tif", small).error().message, "192 pixels exceed max 100");
  auto bytes = read_fixture("rgb8_lzw.tif");
  bytes.resize(12);
  EXPECT_EQ(decode(ImageFormat::Tiff, as_bytes(bytes), {}).error().kind, CodecError::Kind::Malformed);
}

TEST(TiffEncode, LosslessRoundTrips) {
  struct Case { M m; S s; std::uint8_t compression; bool big; };
  for (auto c : {Case{M::Rgb, S::U8, 0, false}, Case{M::Rgba, S::U8, 1, false}, Case{M::Gray, S::U16, 2, false},
                 Case{M::CmykA, S::U8, 3, false}, Case{M::GrayA, S::F32, 2, true}, Case{M::Cmyk, S::U16, 1, true}}) {
    ByteBuffer px(19 * 7 * channels(c.m) * bytes_per_sample(c.s));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7 / 5);
    if (c.s == S::F32)
      for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0x3F;  // finite floats
    auto img = *RasterImage::make(19, 7, c.m, c.s, px);
    img.metadata.resolution_dpi = std::pair{300.0f, 150.0f};
    img.icc_profile = ByteBuffer(64, 1);
    EncodeOptions o;
    o.tiff_compression = c.compression;
    o.force_bigtiff = c.big;
    auto bytes = encode(img, ImageFormat::Tiff, o);
    ASSERT_TRUE(bytes) << bytes.error().display();
    EXPECT_EQ((*bytes)[2], c.big ? 43 : 42);
    auto back = decode(ImageFormat::Tiff, as_bytes(*bytes), {});
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->color_model, c.m);
    EXPECT_EQ(back->sample_type, c.s);
    EXPECT_EQ(back->pixels, px) << color_model_name(c.m);
    EXPECT_EQ(back->metadata.resolution_dpi, img.metadata.resolution_dpi);
    EXPECT_EQ(back->icc_profile, img.icc_profile);
  }
}

TEST(TiffDecode, CameraRawFilesAreRefused) {
  auto cr2 = read_fixture("rgb8_lzw.tif");
  cr2[8] = 'C', cr2[9] = 'R', cr2[10] = 2;
  auto r = decode(ImageFormat::Tiff, as_bytes(cr2), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "Tiff: camera raw files (such as CR2, NEF, ARW or DNG) are not flat images; decode them with prismadel-raw");
  // An ordinary TIFF whose first directory gains a DNGVersion entry: rewrite the first entry's tag.
  auto dng = read_fixture("rgb8_lzw.tif");
  const std::uint32_t ifd = dng[4] | dng[5] << 8 | dng[6] << 16 | dng[7] << 24;
  dng[ifd + 2] = 50706 & 0xFF, dng[ifd + 3] = 50706 >> 8;
  EXPECT_EQ(decode(ImageFormat::Tiff, as_bytes(dng), {}).error().kind, CodecError::Kind::Unsupported);
  EXPECT_TRUE(decode(ImageFormat::Tiff, as_bytes(read_fixture("rgb8_lzw.tif")), {}));
}
