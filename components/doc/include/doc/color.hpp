#pragma once
#include <cstdint>
#include <variant>

namespace doc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour: ByLayer, ByBlock, an index colour of the 256-entry palette, or a true colour.
struct Color {
  enum class Kind : std::uint8_t { ByLayer, ByBlock, Index, True };
  Kind kind = Kind::ByLayer;
  std::uint8_t index = 0;  // Index kind
  Rgb rgb;                 // True kind

  static constexpr Color by_layer() { return {}; }
  static constexpr Color by_block() { return {Kind::ByBlock, 0, {}}; }
  static constexpr Color from_index(std::uint8_t i) { return {Kind::Index, i, {}}; }
  static constexpr Color from_rgb(Rgb c) { return {Kind::True, 0, c}; }

  friend bool operator==(const Color& a, const Color& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Index) return a.index == b.index;
    if (a.kind == Kind::True) return a.rgb == b.rgb;
    return true;
  }
};

}  // namespace doc
