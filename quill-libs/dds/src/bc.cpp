#include "dds/bc.hpp"

namespace dds::bc {
namespace {

std::uint8_t expand5(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }
std::uint8_t expand6(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t{le32(p + 4)} << 32; }

}  // namespace

Pixels decode_colour_block(const std::uint8_t* b, bool three_colour_allowed) {
  const unsigned c0 = b[0] | b[1] << 8, c1 = b[2] | b[3] << 8;
  std::uint8_t pal[4][4];
  auto set = [&](int e, unsigned r, unsigned g, unsigned bl, unsigned a) {
    pal[e][0] = static_cast<std::uint8_t>(r), pal[e][1] = static_cast<std::uint8_t>(g);
    pal[e][2] = static_cast<std::uint8_t>(bl), pal[e][3] = static_cast<std::uint8_t>(a);
  };
  set(0, expand5(c0 >> 11), expand6((c0 >> 5) & 63), expand5(c0 & 31), 255);
  set(1, expand5(c1 >> 11), expand6((c1 >> 5) & 63), expand5(c1 & 31), 255);
  if (three_colour_allowed && c0 <= c1) {
    set(2, (pal[0][0] + pal[1][0] + 1) / 2, (pal[0][1] + pal[1][1] + 1) / 2, (pal[0][2] + pal[1][2] + 1) / 2, 255);
    set(3, 0, 0, 0, 0);
  } else {
    set(2, (2 * pal[0][0] + pal[1][0] + 1) / 3, (2 * pal[0][1] + pal[1][1] + 1) / 3, (2 * pal[0][2] + pal[1][2] + 1) / 3, 255);
    set(3, (pal[0][0] + 2 * pal[1][0] + 1) / 3, (pal[0][1] + 2 * pal[1][1] + 1) / 3, (pal[0][2] + 2 * pal[1][2] + 1) / 3, 255);
  }
  const std::uint32_t idx = le32(b + 4);
  Pixels out{};
  for (int i = 0; i < 16; ++i) {
    const auto* e = pal[(idx >> (2 * i)) & 3];
    for (int c = 0; c < 4; ++c) out[4 * i + c] = e[c];
  }
  return out;
}

Values decode_explicit_alpha(const std::uint8_t* b) {
  const std::uint64_t bits = le64(b);
  Values out{};
  for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(((bits >> (4 * i)) & 15) * 17);
  return out;
}

std::array<std::uint8_t, 8> bc4_palette(std::uint8_t a0, std::uint8_t a1) {
  std::array<std::uint8_t, 8> p{a0, a1};
  if (a0 > a1) {
    for (int k = 2; k < 8; ++k) p[k] = static_cast<std::uint8_t>(((8 - k) * a0 + (k - 1) * a1 + 3) / 7);
  } else {
    for (int k = 2; k < 6; ++k) p[k] = static_cast<std::uint8_t>(((6 - k) * a0 + (k - 1) * a1 + 2) / 5);
    p[6] = 0;
    p[7] = 255;
  }
  return p;
}

Values decode_bc4_block(const std::uint8_t* b) {
  const auto pal = bc4_palette(b[0], b[1]);
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{b[2 + i]} << (8 * i);
  Values out{};
  for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (3 * i)) & 7];
  return out;
}

}  // namespace dds::bc
