#include <gtest/gtest.h>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;

TEST(WebP, DecodesImageMagickFiles) {
  auto img = decode(ImageFormat::WebP, as_bytes(read_fixture("lossless.webp")), {});
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(img->convert(ColorModel::Rgb, SampleType::U8).pixels, read_fixture("ref/rgb8.rgb"));
  auto anim = decode(ImageFormat::WebP, as_bytes(read_fixture("anim.webp")), {});
  ASSERT_TRUE(anim) << anim.error().display();
  ASSERT_EQ(anim->notes.size(), 1u);
  EXPECT_EQ(std::get<note::FrameCount>(anim->notes[0]).count, 3u);
  EXPECT_GT(anim->pixels[0], 200);  // red first frame
}

TEST(WebP, LosslessAndLossyRoundTrips) {
  ByteBuffer px(40 * 30 * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i % 4 == 3) ? 128 + i % 7 : i / 13);
  auto img = *RasterImage::make(40, 30, ColorModel::Rgba, SampleType::U8, px);
  img.metadata.resolution_dpi = std::pair{300.0f, 300.0f};
  img.metadata.xmp = "<x:xmpmeta><rdf:Description tiff:Orientation=\"8\"/></x:xmpmeta>";
  img.icc_profile = ByteBuffer(40, 9);
  auto lossless = encode(img, ImageFormat::WebP, {});
  ASSERT_TRUE(lossless) << lossless.error().display();
  auto back = decode(ImageFormat::WebP, as_bytes(*lossless), {});
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->pixels, px);
  EXPECT_EQ(back->icc_profile, img.icc_profile);
  ASSERT_TRUE(back->metadata.exif);  // written for the 300 dpi resolution
  ASSERT_TRUE(back->metadata.resolution_dpi);
  EXPECT_FLOAT_EQ(back->metadata.resolution_dpi->first, 300.0f);
  EXPECT_NE(back->metadata.xmp->find("tiff:Orientation=\"1\""), std::string::npos);
  EncodeOptions lossy;
  lossy.webp_lossless = 0;
  lossy.webp_quality = 95;
  auto small = encode(img, ImageFormat::WebP, lossy);
  ASSERT_TRUE(small) << small.error().display();
  auto lb = decode(ImageFormat::WebP, as_bytes(*small), {});
  ASSERT_TRUE(lb);
  double err = 0;
  for (std::size_t i = 0; i < px.size(); ++i) err += std::abs(int(lb->pixels[i]) - int(px[i]));
  EXPECT_LT(err / px.size(), 4.0);
}

TEST(WebP, Guards) {
  auto wide = *RasterImage::make(16384, 1, ColorModel::Rgb, SampleType::U8, ByteBuffer(16384 * 3));
  EncodeOptions lossy;
  lossy.webp_lossless = 0;
  EXPECT_EQ(encode(wide, ImageFormat::WebP, lossy).error().message, "lossy WebP holds at most 16383 pixels per side");
  // A tiny file whose VP8L header claims 16384 x 16384 pixels.
  auto bytes = read_fixture("lossless.webp");
  bytes[21] = 0xFF, bytes[22] = 0xFF, bytes[23] = 0xFF, bytes[24] = 0x0F;
  DecodeLimits l;
  auto r = decode(ImageFormat::WebP, as_bytes(bytes), l);
  ASSERT_FALSE(r);
}
