#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;

namespace {

// A FITS file from card texts (each padded to 80 columns), END, and big-endian data bytes.
std::vector<std::uint8_t> fits_file(const std::vector<std::string>& cards, const std::vector<std::uint8_t>& data) {
  std::string text;
  for (const auto& c : cards) text += c + std::string(80 - c.size(), ' ');
  text += "END" + std::string(77, ' ');
  text.resize((text.size() + 2879) / 2880 * 2880, ' ');
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.insert(out.end(), data.begin(), data.end());
  out.resize((out.size() + 2879) / 2880 * 2880, 0);
  return out;
}

std::string card(const std::string& key, const std::string& value) {
  return key + std::string(8 - key.size(), ' ') + "= " + value;
}

CodecResult<RasterImage> decode_fits(const std::vector<std::uint8_t>& f) { return decode(ImageFormat::Fits, as_bytes(f), {}); }

}  // namespace

TEST(Fits, ImageMagickFiles) {
  auto rgb = decode(ImageFormat::Fits, as_bytes(read_fixture("rgb8.fits")), {});
  ASSERT_TRUE(rgb) << rgb.error().display();
  EXPECT_EQ(rgb->color_model, ColorModel::Rgb);
  EXPECT_EQ(rgb->sample_type, SampleType::U8);
  EXPECT_EQ(rgb->pixels, read_fixture("ref/rgb8.rgb"));
  auto gray = decode(ImageFormat::Fits, as_bytes(read_fixture("gray16.fits")), {});
  ASSERT_TRUE(gray) << gray.error().display();
  EXPECT_EQ(gray->sample_type, SampleType::U16);  // BZERO 32768 gives exact 16-bit samples
  EXPECT_EQ(gray->pixels, read_fixture("ref/gray16.gray"));
}

TEST(Fits, ScalingRowOrderAndPlanes) {
  const std::vector<std::string> base = {card("SIMPLE", "T"), card("BITPIX", "1.6D1"), card("NAXIS", "2"),
                                         card("NAXIS1", "1"), card("NAXIS2", "2")};
  // Signed 16-bit values 1 and -1 without BZERO: F32, divisor 1; bottom row first.
  auto img = decode_fits(fits_file(base, {0x00, 0x01, 0xFF, 0xFF}));
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(img->sample_type, SampleType::F32);
  EXPECT_EQ(*img->f32_samples(), (std::vector<float>{-1.0f, 1.0f}));
  auto top = base;
  top.push_back(card("ROWORDER", "'Top-Down'"));
  EXPECT_EQ(*decode_fits(fits_file(top, {0x00, 0x01, 0xFF, 0xFF}))->f32_samples(), (std::vector<float>{1.0f, -1.0f}));
  auto planes = base;
  planes[2] = card("NAXIS", "3");
  planes.push_back(card("NAXIS3", "4"));
  auto four = decode_fits(fits_file(planes, std::vector<std::uint8_t>(16, 0)));
  ASSERT_TRUE(four);
  EXPECT_EQ(four->color_model, ColorModel::Gray);
  EXPECT_EQ(std::get<note::PlaneCount>(four->notes.at(0)).count, 4u);
  auto u8 = base;
  u8[1] = card("BITPIX", "8");
  u8.push_back(card("BZERO", "-128"));
  auto shifted = decode_fits(fits_file(u8, {0, 255}));
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->sample_type, SampleType::F32);  // a negative value ends the 16-bit attempt
}

TEST(Fits, MetadataAndErrors) {
  std::vector<std::string> cards = {card("SIMPLE", "F"), card("BITPIX", "8"), card("NAXIS", "2"), card("NAXIS1", "1"),
                                    card("NAXIS2", "1"), card("OBJECT", "'M31 &'"), "CONTINUE  'galaxy'",
                                    "        a blank-key comment", "HISTORY made by hand"};
  auto img = decode_fits(fits_file(cards, {7}));
  ASSERT_TRUE(img) << img.error().display();
  const auto& text = img->metadata.text;
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], (std::pair<std::string, std::string>{"OBJECT", "M31 galaxy"}));
  EXPECT_EQ(text[1], (std::pair<std::string, std::string>{"COMMENT", "a blank-key comment"}));
  EXPECT_EQ(text[2].first, "HISTORY");

  struct Case { std::vector<std::string> cards; const char* message; };
  const Case cases[] = {
      {{card("BITPIX", "8")}, "Fits: malformed data: missing SIMPLE"},
      {{card("SIMPLE", "T"), card("BITPIX", "8")}, "Fits: malformed data: missing NAXIS"},
      {{card("SIMPLE", "T"), card("BITPIX", "7"), card("NAXIS", "2"), card("NAXIS1", "1"), card("NAXIS2", "1")}, "Fits: malformed data: invalid BITPIX 7"},
      {{card("SIMPLE", "T"), "BITPIX  =8", card("NAXIS", "2"), card("NAXIS1", "1"), card("NAXIS2", "1")}, "Fits: malformed data: missing BITPIX"},
      {{card("SIMPLE", "T"), card("BITPIX", "8"), card("NAXIS", "2"), card("NAXIS1", "1")}, "Fits: malformed data: missing or negative NAXIS2"},
      {{card("SIMPLE", "T"), card("BITPIX", "8"), card("NAXIS", "0")}, "Fits: malformed data: the file holds no image"},
      {{card("SIMPLE", "T"), card("BITPIX", "8"), card("NAXIS", "2"), card("NAXIS1", "100"), card("NAXIS2", "100")}, "Fits: malformed data: truncated data"},
  };
  for (const auto& c : cases) {
    auto r = decode_fits(fits_file(c.cards, {}));
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().display(), c.message);
  }
  std::vector<std::uint8_t> no_end(80 * 3, ' ');
  std::memcpy(no_end.data(), "SIMPLE  =                    T", 30);
  EXPECT_EQ(decode_fits(no_end).error().message, "header ends before END");
}

TEST(Fits, ImageInAnExtension) {
  std::string primary;
  for (const auto& c : {card("SIMPLE", "T"), card("BITPIX", "8"), card("NAXIS", "0"), card("ORIGIN", "'here'")})
    primary += c + std::string(80 - c.size(), ' ');
  primary += "END" + std::string(77, ' ');
  primary.resize(2880, ' ');
  auto ext = fits_file({card("XTENSION", "'IMAGE   '"), card("BITPIX", "8"), card("NAXIS", "2"), card("NAXIS1", "2"),
                        card("NAXIS2", "1")},
                       {1, 2});
  std::vector<std::uint8_t> file(primary.begin(), primary.end());
  file.insert(file.end(), ext.begin(), ext.end());
  auto img = decode_fits(file);
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(img->pixels, (ByteBuffer{1, 2}));
  EXPECT_EQ(img->metadata.text.at(0).first, "ORIGIN");
}

TEST(FitsWrite, LayoutCardsAndRoundTrips) {
  const auto one = *RasterImage::make(1, 1, ColorModel::Gray, SampleType::U8, {9});
  auto bytes = encode(one, ImageFormat::Fits, {});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 5760u);
  EXPECT_EQ((*bytes)[2880], 9);
  const auto u16 = *RasterImage::from_u16_samples(3, 1, ColorModel::Gray, {0, 32768, 65535});
  auto b16 = *encode(u16, ImageFormat::Fits, {});
  EXPECT_EQ(std::vector<std::uint8_t>(b16.begin() + 2880, b16.begin() + 2886), (std::vector<std::uint8_t>{0x80, 0, 0, 0, 0x7F, 0xFF}));
  EXPECT_EQ(decode(ImageFormat::Fits, as_bytes(b16), {})->pixels, u16.pixels);
  auto rgb = *RasterImage::make(16, 12, ColorModel::Rgb, SampleType::U8, read_fixture("ref/rgb8.rgb"));
  rgb.metadata.text = {{"OBJECT", "M31"}, {"EXPTIME", "30.0"}, {"comment", ""}, {"bitpix", "7"}, {"BITPIX", "9"},
                       {"LONG", std::string(100, 'x')}, {"a=b", "v"}};
  auto file = encode(rgb, ImageFormat::Fits, {});
  ASSERT_TRUE(file);
  const std::string header(file->begin(), file->begin() + 2880);
  EXPECT_NE(header.find("OBJECT  = 'M31     '"), std::string::npos);
  EXPECT_NE(header.find("EXPTIME =                 30.0"), std::string::npos);
  EXPECT_NE(header.find("COMMENT" + std::string(73, ' ')), std::string::npos);
  EXPECT_NE(header.find("HIERARCH bitpix = 7"), std::string::npos);
  EXPECT_EQ(header.find("BITPIX  =                    9"), std::string::npos);
  EXPECT_NE(header.find("CONTINUE  'x"), std::string::npos);
  EXPECT_NE(header.find("COMMENT a=b = v"), std::string::npos);
  auto back = decode(ImageFormat::Fits, as_bytes(*file), {});
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->pixels, rgb.pixels);
  bool long_value = false;
  for (const auto& [k, v] : back->metadata.text) long_value |= k == "LONG" && v == std::string(100, 'x');
  EXPECT_TRUE(long_value);
  const auto floats = *RasterImage::from_f32_samples(3, 1, ColorModel::Gray, {1.5f, -0.25f, std::nanf("")});
  EXPECT_EQ(*decode(ImageFormat::Fits, as_bytes(*encode(floats, ImageFormat::Fits, {})), {})->f32_samples(),
            (std::vector<float>{1.0f, 0.0f, 0.0f}));
}
