#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace doc {

struct TextStyle {
  std::string name = "Standard";
  std::string font = "Vellmore Stroke";
  std::string big_font;
  double height = 0.0;  // 0: asked for when text is placed
  double width_factor = 1.0;
  double oblique = 0.0;  // radians in memory; its JSON form shows degrees
  bool backwards = false;
  bool upside_down = false;
  bool vertical = false;
  bool annotative = false;

  static TextStyle standard();
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

nlohmann::ordered_json text_style_to_json(const TextStyle& s);

}  // namespace doc
