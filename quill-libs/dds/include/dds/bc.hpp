#pragma once
// BC1 to BC5 (DXT1, DXT3, DXT5, BC4, BC5) 4x4 blocks to 16 pixels of 8-bit red, green, blue and alpha.
#include <array>
#include <cstdint>

namespace dds::bc {

using Pixels = std::array<std::uint8_t, 64>;  // 16 pixels, RGBA, row order
using Values = std::array<std::uint8_t, 16>;

Pixels decode_colour_block(const std::uint8_t* block, bool three_colour_allowed);
Values decode_explicit_alpha(const std::uint8_t* block);
Values decode_bc4_block(const std::uint8_t* block);
std::array<std::uint8_t, 8> bc4_palette(std::uint8_t a0, std::uint8_t a1);

}  // namespace dds::bc
