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

std::optional<Lineweight> lineweight_from_json(const nlohmann::json& j) {
  auto named = [](std::string_view s) -> std::optional<Lineweight> {
    if (s == "byLayer") return Lineweight::by_layer();
    if (s == "byBlock") return Lineweight::by_block();
    if (s == "default") return Lineweight::default_();
    return std::nullopt;
  };
  if (j.is_string()) return named(j.get_ref<const std::string&>());
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  auto first = j.begin();
  const std::string& key = first.key();
  const nlohmann::json& value = first.value();
  if (key == "mm100") {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
      return std::nullopt;
    auto n = value.get<std::uint64_t>();
    if (n > 0xFFFF) return std::nullopt;
    return Lineweight::hundredths(static_cast<std::uint16_t>(n));
  }
  if (!value.is_null()) return std::nullopt;
  return named(key);
}

std::expected<Layer, std::string> layer_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::unexpected("a layer must be a JSON object");
  Layer l;
  auto text = [&](const char* key, std::string& to) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) return false;
    to = it->get<std::string>();
    return true;
  };
  auto flag = [&](const char* key, bool& to) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_boolean()) return false;
    to = it->get<bool>();
    return true;
  };
  if (!text("name", l.name) || !text("linetype", l.linetype) || !text("description", l.description) ||
      !text("plotStyle", l.plot_style))
    return std::unexpected("a layer text is not a string");
  if (!flag("on", l.on) || !flag("frozen", l.frozen) || !flag("locked", l.locked) || !flag("plot", l.plot) ||
      !flag("vpFreezeNew", l.vp_freeze_new))
    return std::unexpected("a layer flag is not a boolean");
  if (auto it = j.find("color"); it != j.end()) {
    auto c = color_from_json(*it);
    if (!c) return std::unexpected(c.error());
    l.color = *c;
  }
  if (auto it = j.find("lineweight"); it != j.end()) {
    auto lw = lineweight_from_json(*it);
    if (!lw) return std::unexpected("layer " + l.name + ": the lineweight is not valid");
    l.lineweight = *lw;
  }
  if (auto it = j.find("transparency"); it != j.end()) {
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 255)
      return std::unexpected("layer " + l.name + ": the transparency is not a number from 0 to 255");
    l.transparency = static_cast<std::uint8_t>(it->get<std::uint64_t>());
  }
  return l;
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
