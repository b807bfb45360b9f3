#include "doc/page_setup.hpp"

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc {

PageSetup PageSetup::default_() { return PageSetup{}; }

nlohmann::ordered_json page_setup_to_json(const PageSetup& p) {
  auto reals = [](const std::array<double, 4>& a) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (double v : a) arr.push_back(json_msg::oreal(v));
    return arr;
  };
  nlohmann::ordered_json j;
  j["device"] = p.device;
  j["paper"] = p.paper;
  j["widthMm"] = json_msg::oreal(p.width_mm);
  j["heightMm"] = json_msg::oreal(p.height_mm);
  j["marginsMm"] = reals(p.margins_mm);
  j["landscape"] = p.landscape;
  j["plotArea"] = p.plot_area;
  j["plotWindow"] = reals(p.plot_window);
  j["scaleToFit"] = p.scale_to_fit;
  j["scale"] = json_msg::oreal(p.scale);
  j["plotStyleTable"] = p.plot_style_table;
  j["center"] = p.center;
  j["lineweights"] = p.lineweights;
  j["showPlotStyles"] = p.show_plot_styles;
  j["plotTransparency"] = p.plot_transparency;
  if (p.paper_mm) j["paperMm"] = *p.paper_mm;
  if (p.image_origin) {
    j["imageOrigin"] = {{"x", json_msg::oreal(p.image_origin->x)},
                        {"y", json_msg::oreal(p.image_origin->y)}};
  }
  return j;
}

}  // namespace doc
