#include <gtest/gtest.h>

#include "image_codecs/format.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using F = ImageFormat;

namespace {
std::optional<F> id(std::string_view s) { return identify(as_bytes(s)); }
std::optional<F> id(const std::vector<std::uint8_t>& s) { return identify(as_bytes(s)); }
std::string tga(std::uint8_t descriptor) {
  std::string h(18, '\0');
  h[2] = 2;
  h[12] = static_cast<char>(640 & 0xFF), h[13] = static_cast<char>(640 >> 8);
  h[14] = static_cast<char>(480 & 0xFF), h[15] = static_cast<char>(480 >> 8);
  h[16] = 24;
  h[17] = static_cast<char>(descriptor);
  return h;
}
}  // namespace

TEST(Identify, SignaturesAndShortInputs) {
  struct Case { std::string bytes; std::optional<F> want; };
  const Case cases[] = {
      {"", std::nullopt},
      {"\xFF", std::nullopt},
      {"\xFF\x0A", F::Jxl},
      {"\xFF\xD8\xFF", F::Jpeg},
      {std::string("\xFF\xD8\xFF\xF7\x00\x0B", 6), F::JpegLs},
      {std::string("\xFF\xD8\xFF\xDB\x00\x02\xFF\xF7", 8), F::Jpeg},
      {"P6 ", F::Pnm},
      {"P6\x0B", std::nullopt},
      {"P8 ", std::nullopt},
      {"BM\x01\x02", std::nullopt},
      {std::string("\x00\x00\x01\x00\x01\x00", 6), F::Ico},
      {std::string("\x00\x00\x01\x00\x00\x00", 6), std::nullopt},
      {"#?RGBE", F::Hdr},
      {"#?RADIAN", std::nullopt},
      {"#?RADIANCE", F::Hdr},
      {"SIMPLE  = T", F::Fits},
      {"SIMPLE = T", std::nullopt},
      {"/* XPM */", F::Xpm},
      {"! XPM2\n", F::Xpm},
      {"SDPXabcd", F::Dpx},
      {std::string("II*\0", 4), F::Tiff},
      {std::string("MM\0+", 4), F::Tiff},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), F::WebP},
      {"GIF89a", F::Gif},
      {"qoif", F::Qoi},
      {"DDS ", F::Dds},
      {std::string("FORM\0\0\0\0ILBM", 12), F::Iff},
      {std::string("FORM\0\0\0\0PBM ", 12), F::Iff},
      {std::string("\x00\x00\x00\x0CjP  \r\n\x87\n", 12), F::Jp2},
      {std::string("\xFF\x4F\xFF\x51", 4), F::Jp2},
  };
  for (const auto& c : cases) EXPECT_EQ(id(c.bytes), c.want) << c.bytes;
}

TEST(Identify, IsoBrands) {
  std::string box = std::string("\x00\x00\x00\x18", 4) + "ftypmif1" + std::string(4, '\0') + "avifmiaf";
  EXPECT_EQ(id(box), F::Avif);
  std::string heic = std::string("\x00\x00\x00\x10", 4) + "ftypheic" + std::string(4, '\0') + "avif";
  EXPECT_EQ(id(heic), F::Heif);  // size 16: only the major brand is examined
}

TEST(Identify, TgaByFooterOrHeader) {
  EXPECT_EQ(id(tga(0x28)), F::Tga);
  EXPECT_EQ(id(tga(0x40)), std::nullopt);
  std::string footer = std::string(8, 'x') + std::string("TRUEVISION-XFILE.\0", 18);
  EXPECT_EQ(id(footer), F::Tga);
  EXPECT_EQ(id(footer.substr(1)), std::nullopt);  // 25 bytes: judged by the header alone
}

TEST(Identify, PngWinsAndFixturesAreRecognised) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  EXPECT_EQ(id(png + "DDS "), F::Png);
  EXPECT_EQ(id(read_fixture("rgb8.png")), F::Png);
  EXPECT_EQ(id(read_fixture("baseline.jpg")), F::Jpeg);
  EXPECT_EQ(format_name(F::JpegLs), "JpegLs");
}
