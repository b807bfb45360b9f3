#pragma once
// Layer and linetype records.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"
#include "doc/entity_kinds.hpp"

namespace doc {

struct Layer {
  std::string name = "0";
  Color color = Color::from_index(7);
  std::string linetype = "Continuous";
  Lineweight lineweight = Lineweight::default_();
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  std::uint8_t transparency = 0;
  std::string description;
  std::string plot_style = "Normal";
  bool vp_freeze_new = false;  // frozen in new viewports

  // Layer "0".
  static Layer default_();
  // The defaults under the given name, copied unchanged (no trimming, no check).
  static Layer new_(std::string name);

  friend bool operator==(const Layer&, const Layer&) = default;
};

struct LinetypeElement {
  std::optional<std::string> text;
  std::optional<std::string> text_style;
  double length = 0.0;  // > 0 dash, < 0 gap, 0 dot
  double scale = 1.0;
  double rotation = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  std::optional<std::int16_t> shape;
  bool absolute_rotation = false;
  friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

struct Linetype {
  std::string name;
  std::string description;
  std::vector<LinetypeElement> elements;

  // A linetype of plain dashes, gaps and dots.
  static Linetype new_(std::string name, std::string description, const std::vector<double>& lengths);
  // Sum of the absolute element lengths.
  double pattern_length() const;

  friend bool operator==(const Linetype&, const Linetype&) = default;
};

// "byLayer", "byBlock", "default" or {"mm100": n}.
nlohmann::json lineweight_to_json(const Lineweight& lw);
// Reads the form above, or an object with one key "byLayer", "byBlock" or "default" holding null; a
// width above 16 bits, another key or another value is refused.
std::optional<Lineweight> lineweight_from_json(const nlohmann::json& j);
// The layer's JSON object, keys in field order.
nlohmann::ordered_json layer_to_json(const Layer& layer);
// Reads that object: absent keys keep the defaults of a new layer, a value of the wrong type is refused.
std::expected<Layer, std::string> layer_from_json(const nlohmann::json& j);

}  // namespace doc
