#include "doc/layer.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "json_msg.hpp"

namespace doc {

Layer Layer::default_() { return Layer{}; }

Layer Layer::new_(std::string name) {
  Layer l;
  l.name = std::move(name);
  return l;
}

Linetype Linetype::new_(std::string name, std::string description, const std::vector<double>& lengths) {
  Linetype lt{std::move(name), std::move(description), {}};
  lt.elements.reserve(lengths.size());
  for (double len : lengths) {
    LinetypeElement e;
    e.length = len;
    lt.elements.push_back(std::move(e));
  }
  return lt;
}

double Linetype::pattern_length() const {
  double sum = 0.0;
  for (const auto& e : elements) sum += std::fabs(e.length);
  return sum;
}

nlohmann::json lineweight_to_json(const Lineweight& lw) {
  switch (lw.kind) {
    case Lineweight::Kind::ByLayer: return "byLayer";
    case Lineweight::Kind::ByBlock: return "byBlock";
    case Lineweight::Kind::Default: return "default";
    case Lineweight::Kind::Mm100: break;
  }
  return nlohmann::json{{"mm100", lw.mm100}};
}

nlohmann::ordered_json layer_to_json(const Layer& l) {
  nlohmann::ordered_json j;
  j["name"] = l.name;
  j["color"] = json_msg::to_ordered(color_to_json(l.color));
  j["linetype"] = l.linetype;
  j["lineweight"] = json_msg::to_ordered(lineweight_to_json(l.lineweight));
  j["on"] = l.on;
  j["frozen"] = l.frozen;
  j["locked"] = l.locked;
  j["plot"] = l.plot;
  j["transparency"] = l.transparency;
  j["description"] = l.description;
  j["plotStyle"] = l.plot_style;
  j["vpFreezeNew"] = l.vp_freeze_new;
  return j;
}

}  // namespace doc
