#include <gtest/gtest.h>

#include <cstring>

#include "dds/bc.hpp"
#include "dds/dds.hpp"

using namespace dds;

namespace {

std::vector<std::uint8_t> header(std::uint32_t w, std::uint32_t h, std::uint32_t pf_flags, const char* fourcc,
                                 std::uint32_t bits = 0, std::uint32_t r = 0, std::uint32_t g = 0, std::uint32_t b = 0,
                                 std::uint32_t a = 0) {
  std::vector<std::uint8_t> out(128, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memcpy(out.data(), "DDS ", 4);
  put(4, 124);
  put(12, h);
  put(16, w);
  put(80, pf_flags);
  if (fourcc) std::memcpy(out.data() + 84, fourcc, 4);
  put(88, bits);
  put(92, r), put(96, g), put(100, b), put(104, a);
  return out;
}

std::string error_of(const std::vector<std::uint8_t>& file) {
  auto h = read_header(file);
  if (!h) return h.error().message;
  auto px = decode_pixels(*h, 1u << 30);
  return px ? "" : px.error().message;
}

}  // namespace

TEST(BcBlocks, PalettesAndModes) {
  const std::uint8_t black_idx3[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(bc::decode_colour_block(black_idx3, true)[3], 0);  // transparent: three-colour mode since 0 <= 0
  const std::uint8_t white_black_2[8] = {0xFF, 0xFF, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA};
  const auto p = bc::decode_colour_block(white_black_2, true);
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{170, 170, 170, 255}));
  const std::uint8_t swapped_2[8] = {0, 0, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(bc::decode_colour_block(swapped_2, true)[0], 128);
  EXPECT_EQ(bc::decode_colour_block(swapped_2, false)[0], 85);
  const std::uint8_t swapped_3[8] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(bc::decode_colour_block(swapped_3, true)[3], 0);
  EXPECT_EQ(bc::decode_colour_block(swapped_3, false)[0], 170);
  EXPECT_EQ(bc::bc4_palette(255, 0), (std::array<std::uint8_t, 8>{255, 0, 219, 182, 146, 109, 73, 36}));
  EXPECT_EQ(bc::bc4_palette(0, 255), (std::array<std::uint8_t, 8>{0, 255, 51, 102, 153, 204, 0, 255}));
  const std::uint8_t nibbles[8] = {0x8F, 0, 0, 0, 0, 0, 0, 0};
  const auto a = bc::decode_explicit_alpha(nibbles);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(a[1], 136);
}

TEST(DdsReader, HeaderErrors) {
  struct Case { std::vector<std::uint8_t> file; const char* message; };
  auto cube = header(4, 4, 0x4, "DXT1");
  cube[113] = 0x02;  // caps2 0x200
  cube.resize(116);
  auto pitch0 = header(4, 4, 0x41, nullptr, 32, 0xff, 0xff00, 0xff0000, 0xff000000);
  pitch0[8] = 0x8;
  pitch0.resize(128 + 64);
  auto dx10 = header(4, 4, 0x4, "DX10");
  dx10.resize(147);
  dx10[132] = 3;  // a 2D texture
  auto odd = header(4, 4, 0x4, "\x01\x02\x03\x04");
  auto bc1_short = header(4, 4, 0x4, "DXT1");
  bc1_short.resize(128 + 7);
  const Case cases[] = {
      {{'D', 'D'}, "missing the `DDS ` signature"},
      {cube, "cubemaps are not supported"},
      {pitch0, "row pitch 0 is smaller than the 16-byte pixel row"},
      {dx10, "truncated header"},
      {odd, "compression `67305985` is not supported (DXT1, DXT3, DXT5, ATI1/BC4U and ATI2/BC5U are)"},
      {header(4, 4, 0x4, "DXT2"), "premultiplied-alpha DXT2/DXT4 textures are not supported"},
      {header(4, 4, 0x40, nullptr, 16, 0xf0f0, 0, 0), "channel mask 0xf0f0 is not a contiguous field of a 16-bit pixel"},
      {header(4, 4, 0x40, nullptr, 12, 0xff), "12 bits per pixel is not 8, 16, 24 or 32"},
      {header(4, 4, 0x2, nullptr), "pixel format flags 0x2 are not RGB, luminance or a supported compression"},
      {header(0, 4, 0x4, "DXT1"), "texture dimensions must be nonzero"},
      {bc1_short, "truncated pixel data: 8 bytes needed"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.file), c.message);
}

TEST(DdsReader, DecodesBlocksAndMasks) {
  auto bc1 = header(5, 3, 0x4, "DXT1");
  const std::uint8_t white_black_2[8] = {0xFF, 0xFF, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA};
  for (int k = 0; k < 2; ++k) bc1.insert(bc1.end(), white_black_2, white_black_2 + 8);
  auto h = read_header(bc1);
  ASSERT_TRUE(h);
  auto px = decode_pixels(*h, 1000);
  ASSERT_TRUE(px);
  EXPECT_EQ(px->size(), 60u);
  EXPECT_EQ((*px)[59], 255);
  EXPECT_EQ(decode_pixels(*h, 0).error().kind, DdsError::Kind::LimitExceeded);

  auto rgb565 = header(1, 1, 0x40, nullptr, 16, 0xf800, 0x7e0, 0x1f);
  rgb565.push_back(0x10), rgb565.push_back(0x80);  // red 16, green 0, blue 16
  auto m = decode_pixels(*read_header(rgb565), 100);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (std::vector<std::uint8_t>{132, 0, 132}));
}
