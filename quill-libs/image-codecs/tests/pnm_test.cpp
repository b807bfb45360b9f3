#include <gtest/gtest.h>

#include <cstring>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using M = ColorModel;
using S = SampleType;

namespace {
CodecResult<RasterImage> pnm(std::string_view s) { return decode(ImageFormat::Pnm, as_bytes(s), {}); }
}  // namespace

TEST(Pnm, ImageMagickFiles) {
  for (const char* name : {"plain.ppm", "raw.ppm"}) {
    auto img = decode(ImageFormat::Pnm, as_bytes(read_fixture(name)), {});
    ASSERT_TRUE(img) << name << ": " << img.error().display();
    EXPECT_EQ(img->pixels, read_fixture("ref/rgb8.rgb")) << name;
  }
  auto pam = decode(ImageFormat::Pnm, as_bytes(read_fixture("rgba16.pam")), {});
  ASSERT_TRUE(pam) << pam.error().display();
  EXPECT_EQ(pam->sample_type, S::U16);
  EXPECT_EQ(pam->convert(M::Rgba, S::U16).pixels, read_fixture("ref/rgba16.rgba"));
}

TEST(Pnm, SmallFilesAndTheirErrors) {
  EXPECT_EQ(*pnm(std::string_view("P5 2 2 65535\n\x01\x02\x00\x00\x00\x00\x00\x00", 21))->u16_samples(), (std::vector<std::uint16_t>{258, 0, 0, 0}));
  EXPECT_EQ(pnm("P2 2 1 15 15 0")->pixels, (ByteBuffer{255, 0}));
  EXPECT_EQ(pnm("P1#c\n2 2 0110")->pixels, (ByteBuffer{255, 0, 0, 255}));
  EXPECT_EQ(pnm("P4 3 1\n\xA0")->pixels, (ByteBuffer{0, 255, 0}));
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"P2 2 1 15 16 0", "Pnm: malformed data: sample exceeds maxval"},
      {"Q6", "Pnm: malformed data: not a Netpbm file"},
      {"P9 1 1", "Pnm: malformed data: unknown Netpbm subtype"},
      {"P6 1 1 0\n", "Pnm: malformed data: invalid maxval 0"},
      {"P6 -1 1 255\n", "Pnm: malformed data: invalid integer in header"},
      {"P6 1 1 255\n\x01", "Pnm: malformed data: truncated raster"},
      {"P6 1 1 255", "Pnm: malformed data: missing whitespace after header"},
      {"P6 1", "Pnm: malformed data: unexpected end of header"},
      {"P1 2 2 0102", "Pnm: malformed data: invalid PBM digit"},
      {"P5 0 3 255\n", "invalid image: zero-sized image 0x3"},
      {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB\nTUPLTYPE ALPHA\nENDHDR\nabcd", "Pnm: PAM tuple type RGB ALPHA with depth 4"},
      {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR x\na", "Pnm: malformed data: unexpected data after PAM ENDHDR"},
      {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nENDHDR\na", "Pnm: malformed data: incomplete PAM header"},
      {"Pf 1 1 0\n\0\0\0\0", "Pnm: malformed data: invalid PFM scale"},
      {"Pf 1 1 nan\n\0\0\0\0", "Pnm: malformed data: invalid PFM scale"},
      {"P6 100000 100000 255\n", "Pnm: malformed data: truncated raster"},
  };
  for (const auto& c : cases) {
    auto r = pnm(std::string_view(c.text, std::strlen(c.text) + (c.text[1] == 'f' ? 4 : 0)));
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().display(), c.message) << c.text;
  }
  EXPECT_TRUE(pnm(std::string_view("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\r\na")));
}

TEST(Pnm, PfmByteOrderAndRowOrder) {
  const std::string le("Pf 1 2 -1.0\n\x00\x00\x80\x3F\x00\x00\x00\x40", 20);
  auto img = pnm(le);
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(*img->f32_samples(), (std::vector<float>{2.0f, 1.0f}));  // first stored row is the bottom one
  const std::string be("Pf 1 1 1\n\x3F\x80\x00\x00", 13);
  EXPECT_EQ(*pnm(be)->f32_samples(), std::vector<float>{1.0f});
}

TEST(Pnm, EncodeRoundTrips) {
  struct Case { M m; S s; const char* magic; };
  for (auto c : {Case{M::Gray, S::U8, "P5"}, Case{M::Rgb, S::U16, "P6"}, Case{M::Rgba, S::U8, "P7"},
                 Case{M::CmykA, S::U16, "P7"}, Case{M::Gray, S::F32, "Pf"}, Case{M::Rgb, S::F32, "PF"}}) {
    ByteBuffer px(5 * 3 * channels(c.m) * bytes_per_sample(c.s));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 13);
    if (c.s == S::F32)
      for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0x3E;
    const auto img = *RasterImage::make(5, 3, c.m, c.s, px);
    auto bytes = encode(img, ImageFormat::Pnm, {});
    ASSERT_TRUE(bytes) << bytes.error().display();
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 2), c.magic);
    auto back = decode(ImageFormat::Pnm, as_bytes(*bytes), {});
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->color_model, c.m);
    EXPECT_EQ(back->pixels, px) << c.magic;
  }
}

TEST(JpegLs, LosslessRoundTripsAndLimits) {
  for (auto [m, s] : {std::pair{M::Gray, S::U8}, std::pair{M::Rgb, S::U16}}) {
    ByteBuffer px(23 * 11 * channels(m) * bytes_per_sample(s));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 31 / 7);
    const auto src = *RasterImage::make(23, 11, m, s, px);
    auto bytes = encode(src, ImageFormat::JpegLs, {});
    ASSERT_TRUE(bytes) << bytes.error().display();
    EXPECT_EQ(identify(as_bytes(*bytes)), ImageFormat::JpegLs);
    auto back = decode(ImageFormat::JpegLs, as_bytes(*bytes), {});
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->pixels, px);
  }
  EXPECT_EQ(decode(ImageFormat::JpegLs, as_bytes(read_fixture("baseline.jpg")), {}).error().message, "not a JPEG-LS file");
  const auto rgb = *RasterImage::make(16, 12, M::Rgb, S::U8, read_fixture("ref/rgb8.rgb"));
  const auto file = *encode(rgb, ImageFormat::JpegLs, {});
  DecodeLimits l;
  l.max_alloc = 100;
  EXPECT_EQ(decode(ImageFormat::JpegLs, as_bytes(file), l).error().message, "576 bytes exceed max_alloc 100");
}

// A scan cut off by the end of the file must fail at once (the coding library used to spin for seconds on these);
// a file that lacks only its closing EOI still decodes, since the walk ends at the file's end.
TEST(JpegLs, CutOffFilesEndInAnError) {
  const auto rgb = *RasterImage::make(16, 12, M::Rgb, S::U8, read_fixture("ref/rgb8.rgb"));
  const auto file = *encode(rgb, ImageFormat::JpegLs, {});
  for (std::size_t cut = 38; cut + 2 < file.size(); cut += 7) {
    const auto r = decode(ImageFormat::JpegLs, as_bytes(file).first(cut), {});
    EXPECT_FALSE(r) << cut;
  }
  auto img = decode(ImageFormat::JpegLs, as_bytes(file).first(file.size() - 2), {});
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(img->pixels, rgb.pixels);
}

TEST(Jp2, BoxesAndBareCodestreams) {
  for (const char* name : {"rgb8.jp2", "rgb8.j2k"}) {
    const auto bytes = read_fixture(name);
    EXPECT_EQ(identify(as_bytes(bytes)), ImageFormat::Jp2) << name;
    auto img = decode(ImageFormat::Jp2, as_bytes(bytes), {});
    ASSERT_TRUE(img) << name << ": " << img.error().display();
    EXPECT_EQ(img->color_model, M::Rgb);
    EXPECT_EQ(img->pixels, read_fixture("ref/rgb8.rgb")) << name;  // written losslessly
  }
  DecodeLimits l;
  l.max_alloc = 1000;
  EXPECT_EQ(decode(ImageFormat::Jp2, as_bytes(read_fixture("rgb8.j2k")), l).error().display(),
            "limit exceeded: dimensions 16x12 exceed decode limits");
  auto siz = read_fixture("rgb8.j2k");
  siz[5] = static_cast<std::uint8_t>(siz[5] - 1);  // Lsiz one short
  EXPECT_EQ(decode(ImageFormat::Jp2, as_bytes(siz), {}).error().display(), "Jp2: malformed data: invalid codestream SIZ");
  auto two = read_fixture("rgb8.jp2");
  const auto copy = two;
  two.insert(two.end(), copy.begin() + 12, copy.end());  // every box again, a second jp2c among them
  EXPECT_EQ(decode(ImageFormat::Jp2, as_bytes(two), {}).error().kind, CodecError::Kind::Unsupported);
}
