#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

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

// The 256-entry index palette; built once, then read without locking from any thread.
const std::array<Rgb, 256>& index_palette();

// "#rrggbb" or "rrggbb" (either letter case, blanks around allowed).
std::optional<Rgb> parse_hex_color(std::string_view text);
// Colour names, "color N", bare numbers (0 ByBlock .. 256 ByLayer), "#rrggbb" and "r,g,b".
std::optional<Color> parse_color(std::string_view text);
// "ByLayer", "ByBlock", "Red".."White", "Color N" or "r,g,b".
std::string color_display_name(Color c);
// The displayable colour; ByLayer and ByBlock resolve through the given colours, white when those are unresolved too.
Rgb color_to_rgb(Color c, Color layer_color, Color block_color);

// JSON forms: {"kind":"index","value":7}, [r,g,b]. Reading reports the first problem as text.
nlohmann::json color_to_json(Color c);
std::expected<Color, std::string> color_from_json(const nlohmann::json& j);
// The same from JSON text, refusing a key given twice in one object ("duplicate field `kind`").
std::expected<Color, std::string> color_from_json_text(std::string_view text);
nlohmann::json rgb_to_json(Rgb c);
std::expected<Rgb, std::string> rgb_from_json(const nlohmann::json& j);
void to_json(nlohmann::json& j, const Color& c);
void to_json(nlohmann::json& j, const Rgb& c);

// The optional true colour of settings files: null or "#rrggbb" (lower case).
std::string hex_color_text(Rgb c);
nlohmann::json optional_hex_color_to_json(const std::optional<Rgb>& c);
std::expected<std::optional<Rgb>, std::string> optional_hex_color_from_json(const nlohmann::json& j);

}  // namespace doc
