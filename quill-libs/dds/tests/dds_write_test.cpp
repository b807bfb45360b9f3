// The texture writer: header fields, level chains, the box filter and block layouts, read back by our reader.
#include <gtest/gtest.h>

#include "dds/bc.hpp"
#include "dds/dds.hpp"

using namespace dds;
using L = TextureLayout;
using C = DdsCompression;

namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& f, std::size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | std::uint32_t{f[at + 3]} << 24;
}

std::vector<std::uint8_t> ramp(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 37 % 251);
  return v;
}

std::vector<std::uint8_t> read_back(const std::vector<std::uint8_t>& file) {
  auto h = read_header(file);
  EXPECT_TRUE(h) << h.error().message;
  auto px = decode_pixels(*h, UINT64_MAX);
  EXPECT_TRUE(px) << px.error().message;
  return *px;
}

}  // namespace

TEST(DdsWrite, HeadersAndLevelChains) {
  auto one = write_texture(1, 1, L::Rgba, std::vector<std::uint8_t>{1, 2, 3, 4}, true, C::None);
  ASSERT_TRUE(one);
  EXPECT_EQ(u32(*one, 8), 0x100Fu);
  EXPECT_EQ(u32(*one, 28), 1u);
  EXPECT_EQ(u32(*one, 108), 0x1000u);
  EXPECT_EQ(read_back(*one), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  auto chain = write_texture(8, 2, L::Gray, ramp(16), true, C::None);
  ASSERT_TRUE(chain);
  EXPECT_EQ(u32(*chain, 28), 4u);
  EXPECT_EQ(u32(*chain, 8), 0x2100Fu);
  EXPECT_EQ(u32(*chain, 108), 0x401008u);
  EXPECT_EQ(chain->size(), 128u + 16 + 4 + 2 + 1);

  // Rgb is stored as blue, green, red, 255 with no alpha mask, and reads back the same.
  const auto rgb = ramp(2 * 2 * 3);
  auto plain = write_texture(2, 2, L::Rgb, rgb, false, C::None);
  ASSERT_TRUE(plain);
  EXPECT_EQ(u32(*plain, 104), 0u);
  EXPECT_EQ(u32(*plain, 20), 8u);
  EXPECT_EQ((*plain)[128 + 3], 255);
  EXPECT_EQ((*plain)[128], rgb[2]);
  EXPECT_EQ(read_back(*plain), rgb);
  const auto ga = ramp(3 * 2 * 2);
  EXPECT_EQ(read_back(*write_texture(3, 2, L::GrayA, ga, false, C::None)), ga);

  auto bc4 = write_texture(4, 4, L::Gray, ramp(16), false, C::Bc4);
  ASSERT_TRUE(bc4);
  EXPECT_EQ(bc4->size(), 148u + 8);
  EXPECT_EQ(std::string(bc4->begin() + 84, bc4->begin() + 88), "DX10");
  EXPECT_EQ(u32(*bc4, 128), 80u);
  EXPECT_EQ(u32(*bc4, 8), 0x81007u);
  EXPECT_EQ(u32(*bc4, 20), 8u);
}

TEST(DdsWrite, BoxFilterTakesTheLeftoverColumns) {
  std::vector<std::uint8_t> g(25);
  for (std::size_t i = 0; i < 25; ++i) g[i] = static_cast<std::uint8_t>(i * 10);
  auto f = write_texture(5, 5, L::Gray, g, true, C::None);
  ASSERT_TRUE(f);
  // Level 1 (2x2) starts after the 25 bytes of level 0; its bottom-right pixel averages columns and rows 2-4.
  unsigned sum = 0;
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 5; ++x) sum += g[y * 5 + x];
  EXPECT_EQ((*f)[128 + 25 + 3], (sum + 4) / 9);
  EXPECT_EQ((*f)[128 + 25 + 0], (g[0] + g[1] + g[5] + g[6] + 2) / 4);
}

TEST(DdsWrite, BlockFormats) {
  // A 3x1 BC1 texture: one block a level, the fourth column and lower rows out of the fit.
  std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  auto bc1 = write_texture(3, 1, L::Rgba, px, true, C::Bc1);
  ASSERT_TRUE(bc1);
  EXPECT_EQ(u32(*bc1, 28), 2u);
  EXPECT_EQ(bc1->size(), 128u + 8 + 8);
  EXPECT_EQ(std::string(bc1->begin() + 84, bc1->begin() + 88), "DXT1");
  const std::uint32_t idx = u32(*bc1, 132);
  for (int i = 3; i < 16; ++i) EXPECT_EQ(idx >> (2 * i) & 3, 0u) << i;

  // BC5 keeps red and green only: changing blue changes nothing.
  auto rgb = ramp(4 * 4 * 3);
  auto a = write_texture(4, 4, L::Rgb, rgb, false, C::Bc5);
  for (std::size_t i = 2; i < rgb.size(); i += 3) rgb[i] ^= 0x55;
  auto b = write_texture(4, 4, L::Rgb, rgb, false, C::Bc5);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 148u + 16);
  EXPECT_EQ(*a, *b);
  const auto back = read_back(*a);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(back[3 * i + 2], 0) << i;

  auto dxt5 = write_texture(4, 4, L::Rgba, ramp(64), false, C::Bc3);
  ASSERT_TRUE(dxt5);
  EXPECT_EQ(std::string(dxt5->begin() + 84, dxt5->begin() + 88), "DXT5");
}

TEST(DdsWrite, Refusals) {
  struct Case {
    std::uint32_t w, h;
    L layout;
    std::size_t bytes;
    C comp;
    std::string message;
  };
  const Case cases[] = {
      {0, 2, L::Gray, 0, C::None, "texture dimensions must be nonzero"},
      {2, 2, L::GrayA, 8, C::Bc1, "GrayA pixels can't be written as `bc1`"},
      {2, 2, L::Rgb, 12, C::Bc1, "Rgb pixels can't be written as `bc1`"},
      {2, 2, L::Rgba, 12, C::None, "12 bytes of pixels for a 2x2 Rgba texture"},
  };
  for (const auto& c : cases) {
    auto r = write_texture(c.w, c.h, c.layout, std::vector<std::uint8_t>(c.bytes), false, c.comp);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().kind, DdsError::Kind::InvalidInput);
    EXPECT_EQ(r.error().message, c.message);
  }
}
