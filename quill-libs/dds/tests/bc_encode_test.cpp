// Block compression measured through the decoders: what a reader sees of each encoded block.
#include <gtest/gtest.h>

#include <random>

#include "dds/bc.hpp"

using namespace dds::bc;

namespace {

Pixels solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  Pixels p{};
  for (int i = 0; i < 16; ++i) p[4 * i] = r, p[4 * i + 1] = g, p[4 * i + 2] = b, p[4 * i + 3] = a;
  return p;
}

unsigned colour0(const Block8& b) { return b[0] | b[1] << 8; }
unsigned colour1(const Block8& b) { return b[2] | b[3] << 8; }

}  // namespace

TEST(BcEncode, ColourBlockModes) {
  // All transparent: transparent black.
  EXPECT_EQ(encode_bc1_block(solid(9, 9, 9, 10), 0xFFFF), (Block8{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // One opaque colour: both endpoints 0xf800, decoding to the colour everywhere.
  const auto red = encode_bc1_block(solid(255, 0, 0, 255), 0xFFFF);
  EXPECT_EQ(colour0(red), 0xF800u);
  EXPECT_EQ(colour1(red), 0xF800u);
  EXPECT_EQ(decode_colour_block(red.data(), true), solid(255, 0, 0, 255));
  // Some transparent pixels: three-colour mode, those pixels index 3.
  Pixels mixed = solid(200, 100, 50, 255);
  for (int i = 0; i < 16; i += 3) mixed[4 * i] = static_cast<std::uint8_t>(10 * i);
  mixed[4 * 5 + 3] = 0;
  const auto t = encode_bc1_block(mixed, 0xFFFF);
  EXPECT_LE(colour0(t), colour1(t));
  EXPECT_EQ(decode_colour_block(t.data(), true)[4 * 5 + 3], 0);
  // BC2 and BC3 colour halves are four-colour blocks.
  const auto bc3 = encode_bc3_block(mixed, 0xFFFF);
  EXPECT_GE(bc3[8] | bc3[9] << 8, bc3[10] | bc3[11] << 8);
}

TEST(BcEncode, GradientsDecodeClose) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    Pixels p{};
    const int r0 = int(rng() % 256), g0 = int(rng() % 256), b0 = int(rng() % 256);
    for (int i = 0; i < 16; ++i) {
      p[4 * i] = static_cast<std::uint8_t>(std::clamp(r0 + i * 5 - 40, 0, 255));
      p[4 * i + 1] = static_cast<std::uint8_t>(std::clamp(g0 - i * 3 + 20, 0, 255));
      p[4 * i + 2] = static_cast<std::uint8_t>(b0);
      p[4 * i + 3] = 255;
    }
    const auto dec = decode_colour_block(encode_bc1_block(p, 0xFFFF).data(), true);
    // Four palette entries over a ramp of up to 75 levels, plus 5-6-5 rounding: within 20 of every sample.
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(dec[i], p[i], 20) << round << " " << i;
  }
}

TEST(BcEncode, ChannelEndpointChoice) {
  struct Case {
    std::vector<std::uint8_t> values;
    std::uint8_t a0, a1;
  };
  const Case cases[] = {{{0, 255}, 255, 0}, {{0, 255, 100, 101}, 100, 101}, {{10, 20}, 20, 10}};
  for (const auto& c : cases) {
    Values v{};
    for (int i = 0; i < 16; ++i) v[i] = c.values[i % c.values.size()];
    const auto b = encode_channel_block(v, 0xFFFF);
    EXPECT_EQ(b[0], c.a0);
    EXPECT_EQ(b[1], c.a1);
    if (c.values.size() == 4) {
      EXPECT_EQ(decode_bc4_block(b.data()), v);
    }
  }
  // Pixels outside the image take no part and get index 0.
  Values v{};
  v[0] = 50, v[1] = 200;
  const auto only_first = encode_bc4_block(v, 0x0001, 50, 50);
  EXPECT_EQ(only_first.error, 0u);
  EXPECT_EQ(encode_channel_block(v, 0x0001)[0], 50);
}

TEST(BcEncode, Bc2NibblesAndEdgeMasks) {
  Pixels p = solid(1, 2, 3, 255);
  p[3] = 8, p[7] = 9;
  const auto b = encode_bc2_block(p, 0x7FFF);  // pixel 15 outside
  EXPECT_EQ(b[0], 0x10);
  EXPECT_EQ(b[7], 0x0F);
  // A 1-pixel-wide image: only column 0 is fitted, other columns index 0.
  Pixels col = solid(0, 0, 0, 255);
  for (int row = 0; row < 4; ++row) col[4 * (4 * row)] = static_cast<std::uint8_t>(60 * row);
  const auto one = encode_bc1_block(col, 0x1111);
  const std::uint32_t idx = one[4] | one[5] << 8 | one[6] << 16 | std::uint32_t{one[7]} << 24;
  for (int i = 0; i < 16; ++i)
    if (i % 4 != 0) {
      EXPECT_EQ(idx >> (2 * i) & 3, 0u) << i;
    }
  const auto dec = decode_colour_block(one.data(), true);
  for (int row = 0; row < 4; ++row) EXPECT_NEAR(dec[4 * (4 * row)], 60 * row, 8);
}
