#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace fonts::stroke_font {

struct GlyphRow {
  char32_t code_point;
  double advance;
  std::string_view strokes;
};

inline constexpr std::size_t kGlyphCount = 155;
// Sorted by code point.
extern const std::array<GlyphRow, kGlyphCount> kGlyphRows;

}  // namespace fonts::stroke_font
