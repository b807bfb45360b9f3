#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace doc {

struct MLeaderStyle {
  std::string name = "Standard";
  double arrow_size = 0.18;
  double text_height = 0.18;
  double landing_gap = 0.09;
  double dogleg = 0.36;  // landing length
  std::string text_style = "Standard";
  bool annotative = false;

  static MLeaderStyle standard();
  // "Standard" sized for a metric drawing.
  static MLeaderStyle metric_standard();
  friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;
};

nlohmann::ordered_json mleader_style_to_json(const MLeaderStyle& s);

}  // namespace doc
