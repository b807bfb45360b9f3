#pragma once
// Small helpers shared by the codecs' metadata readers.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace image_codecs {

// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool valid_utf8(std::string_view s);

// Pixels per metre to dots per inch with the single-precision inch, keeping the whole number when it maps back.
inline float ppm_to_dpi(std::int64_t ppm) {
  constexpr double kInch = static_cast<double>(0.0254f);
  const double d = static_cast<double>(ppm) * kInch;
  const double r = std::round(d);
  return std::round(r / kInch) == static_cast<double>(ppm) ? static_cast<float>(r) : static_cast<float>(d);
}

}  // namespace image_codecs
