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

// Compression of one 4x4 block. `valid` has bit i set when pixel i lies inside the image; only those pixels take
// part in the fit, and every candidate is measured with the palettes the decoders above produce.
namespace dds::bc {

using Block8 = std::array<std::uint8_t, 8>;
using Block16 = std::array<std::uint8_t, 16>;

struct Bc4Encoded {
  Block8 block;
  std::uint32_t error;  // sum of the valid pixels' squared differences
};

Block8 encode_colour_block(const Pixels& pixels, std::uint16_t fit, std::uint16_t transparent, bool three_colour_allowed);
Bc4Encoded encode_bc4_block(const Values& values, std::uint16_t valid, std::uint8_t a0, std::uint8_t a1);
// The better of the two endpoint pairs (full range, and the six-value palette without 0 and 255).
Block8 encode_channel_block(const Values& values, std::uint16_t valid);
Block8 encode_bc1_block(const Pixels& pixels, std::uint16_t valid);
Block16 encode_bc2_block(const Pixels& pixels, std::uint16_t valid);
Block16 encode_bc3_block(const Pixels& pixels, std::uint16_t valid);
// Channel 0 (red or grey) in bytes 0-7, channel 1 (green) in bytes 8-15.
Block16 encode_bc5_block(const Pixels& pixels, std::uint16_t valid);

}  // namespace dds::bc
