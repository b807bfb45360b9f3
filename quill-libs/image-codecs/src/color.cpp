#include "image_codecs/color.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace image_codecs {
namespace {

float srgb_encode(float v) { return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }
float srgb_decode(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

std::array<float, 3> lab_to_rgb(float l, float a, float b) {
  const float fy = (100.0f * l + 16.0f) / 116.0f;
  const float fx = fy + (255.0f * a - 128.0f) / 500.0f;
  const float fz = fy - (255.0f * b - 128.0f) / 200.0f;
  auto inv = [](float f) { return f > 0.20689656f ? f * f * f : (f - 4.0f / 29.0f) * 0.12841856f; };
  const float x = inv(fx) * 0.96422f, y = inv(fy), z = inv(fz) * 0.82521f;
  const float r = 3.133856f * x - 1.616867f * y - 0.490615f * z;
  const float g = -0.978768f * x + 1.916142f * y + 0.033454f * z;
  const float bl = 0.071945f * x - 0.228991f * y + 1.405243f * z;
  return {srgb_encode(clamp01(r)), srgb_encode(clamp01(g)), srgb_encode(clamp01(bl))};
}

std::array<float, 3> rgb_to_lab(float r, float g, float b) {
  r = srgb_decode(r);
  g = srgb_decode(g);
  b = srgb_decode(b);
  const float x = (0.436074f * r + 0.385064f * g + 0.14308f * b) / 0.96422f;
  const float y = 0.222504f * r + 0.716878f * g + 0.060618f * b;
  const float z = (0.013932f * r + 0.097104f * g + 0.714173f * b) / 0.82521f;
  auto f = [](float t) { return t > 0.008856453f ? std::cbrt(t) : t / 0.12841856f + 4.0f / 29.0f; };
  const float L = (116.0f * f(y) - 16.0f) / 100.0f;
  const float A = (500.0f * (f(x) - f(y)) + 128.0f) / 255.0f;
  const float B = (200.0f * (f(y) - f(z)) + 128.0f) / 255.0f;
  return {clamp01(L), clamp01(A), clamp01(B)};
}

float half_to_float(std::uint16_t h) {
  const std::uint32_t sign = (h & 0x8000u) << 16;
  const std::uint32_t exp = (h >> 10) & 0x1F;
  std::uint32_t mant = h & 0x3FF;
  std::uint32_t bits;
  if (exp == 0) {
    if (mant == 0) {
      bits = sign;
    } else {  // subnormal: normalise
      int e = -1;
      do {
        ++e;
        mant <<= 1;
      } while ((mant & 0x400) == 0);
      bits = sign | static_cast<std::uint32_t>(127 - 15 - e) << 23 | (mant & 0x3FF) << 13;
    }
  } else if (exp == 31) {
    bits = sign | 0x7F800000u | mant << 13;
  } else {
    bits = sign | (exp + 112) << 23 | mant << 13;
  }
  return std::bit_cast<float>(bits);
}

std::uint16_t float_to_half(float f) {
  const std::uint32_t x = std::bit_cast<std::uint32_t>(f);
  const std::uint16_t sign = static_cast<std::uint16_t>((x >> 16) & 0x8000);
  const std::uint32_t exp = (x >> 23) & 0xFF;
  const std::uint32_t mant = x & 0x7FFFFF;
  if (exp == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00 | (mant ? 0x200 : 0));
  const int e = static_cast<int>(exp) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00);
  if (e <= 0) {
    if (e < -10) return sign;
    const std::uint32_t m = mant | 0x800000;
    const int shift = 14 - e;
    std::uint32_t half = m >> shift;
    const std::uint32_t rem = m & ((1u << shift) - 1), mid = 1u << (shift - 1);
    if (rem > mid || (rem == mid && (half & 1))) ++half;
    return static_cast<std::uint16_t>(sign | half);
  }
  std::uint32_t half = static_cast<std::uint32_t>(e) << 10 | mant >> 13;
  const std::uint32_t rem = mant & 0x1FFF;
  if (rem > 0x1000 || (rem == 0x1000 && (half & 1))) ++half;  // a carry into the exponent is still correct
  return static_cast<std::uint16_t>(sign | half);
}

}  // namespace image_codecs
