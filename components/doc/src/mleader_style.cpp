#include "doc/mleader_style.hpp"

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc {

MLeaderStyle MLeaderStyle::standard() { return MLeaderStyle{}; }

MLeaderStyle MLeaderStyle::metric_standard() {
  MLeaderStyle s;
  s.arrow_size = 2.5;
  s.text_height = 2.5;
  s.landing_gap = 0.625;
  s.dogleg = 5.0;
  return s;
}

nlohmann::ordered_json mleader_style_to_json(const MLeaderStyle& s) {
  nlohmann::ordered_json j;
  j["name"] = s.name;
  j["arrowSize"] = json_msg::oreal(s.arrow_size);
  j["textHeight"] = json_msg::oreal(s.text_height);
  j["landingGap"] = json_msg::oreal(s.landing_gap);
  j["dogleg"] = json_msg::oreal(s.dogleg);
  j["textStyle"] = s.text_style;
  j["annotative"] = s.annotative;
  return j;
}

}  // namespace doc
