#include "doc/text_style.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc {

TextStyle TextStyle::standard() { return TextStyle{}; }

nlohmann::ordered_json text_style_to_json(const TextStyle& s) {
  nlohmann::ordered_json j;
  j["name"] = s.name;
  j["font"] = s.font;
  j["bigFont"] = s.big_font;
  j["height"] = json_msg::oreal(s.height);
  j["widthFactor"] = json_msg::oreal(s.width_factor);
  j["oblique"] = json_msg::oreal(s.oblique * 180.0 / 3.141592653589793);
  j["backwards"] = s.backwards;
  j["upsideDown"] = s.upside_down;
  j["vertical"] = s.vertical;
  j["annotative"] = s.annotative;
  return j;
}

}  // namespace doc
