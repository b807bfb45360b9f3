#pragma once
// CIELAB (D50, normalised to 0..1 per channel) to and from sRGB-encoded RGB, and IEEE binary16 conversion.
#include <array>
#include <cstdint>

namespace image_codecs {

std::array<float, 3> lab_to_rgb(float l, float a, float b);
std::array<float, 3> rgb_to_lab(float r, float g, float b);

float half_to_float(std::uint16_t h);
std::uint16_t float_to_half(float f);  // round to nearest, ties to even; infinities and NaN kept

}  // namespace image_codecs
