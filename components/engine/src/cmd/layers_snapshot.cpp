#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/layers.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::layers {

namespace {

using Json = nlohmann::ordered_json;

std::optional<doc::Lineweight> stored_lineweight(const Json& v) {
  if (v == "byLayer") return doc::Lineweight::by_layer();
  if (v == "byBlock") return doc::Lineweight::by_block();
  if (v == "default") return doc::Lineweight::default_();
  if (!v.is_object() || !v.contains("mm100")) return std::nullopt;
  if (auto n = ops::whole_value(v["mm100"]); n && *n <= 211) return doc::Lineweight::hundredths(static_cast<std::uint16_t>(*n));
  return std::nullopt;
}

// One layer record in its stored JSON form; none when a key is missing or of the wrong kind.
std::optional<doc::Layer> stored_layer(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto text = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
  auto flag = [&](const char* k) { return j.contains(k) && j[k].is_boolean(); };
  if (!text("name") || !text("linetype") || !text("description") || !text("plotStyle") || !flag("on") ||
      !flag("frozen") || !flag("locked") || !flag("plot") || !flag("vpFreezeNew") || !j.contains("color") ||
      !j.contains("lineweight") || !j.contains("transparency") || !ops::whole_value(j["transparency"]))
    return std::nullopt;
  auto color = doc::color_from_json(nlohmann::json::parse(j["color"].dump()));
  auto lw = stored_lineweight(j["lineweight"]);
  if (!color || !lw) return std::nullopt;
  doc::Layer l = doc::Layer::new_(j["name"].get<std::string>());
  l.color = *color;
  l.linetype = j["linetype"].get<std::string>();
  l.lineweight = *lw;
  l.on = j["on"].get<bool>();
  l.frozen = j["frozen"].get<bool>();
  l.locked = j["locked"].get<bool>();
  l.plot = j["plot"].get<bool>();
  l.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(*ops::whole_value(j["transparency"]), 90));
  l.description = j["description"].get<std::string>();
  l.plot_style = j["plotStyle"].get<std::string>();
  l.vp_freeze_new = j["vpFreezeNew"].get<bool>();
  return l;
}

std::string snapshot_text(const std::vector<doc::Layer>& table) {
  Json arr = Json::array();
  for (const auto& l : table) arr.push_back(doc::layer_to_json(l));
  return arr.dump();
}

std::optional<std::vector<doc::Layer>> read_snapshot(const doc::Drawing& d, const char* var) {
  const auto* v = d.header.get(var);
  const std::string* text = v ? v->if_text() : nullptr;
  if (!text) return std::nullopt;
  Json arr = Json::parse(*text, nullptr, false);
  if (arr.is_discarded() || !arr.is_array()) return std::nullopt;
  std::vector<doc::Layer> out;
  for (const auto& j : arr) {
    auto l = stored_layer(j);
    if (!l) return std::nullopt;
    out.push_back(std::move(*l));
  }
  return out;
}

}  // namespace

void save_layer_previous(doc::Drawing& d) { d.header.set("VELLMORE_LAYERP", doc::HeaderValue(snapshot_text(d.layers))); }

}  // namespace engine::layers

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CmdResult<Json> layiso(Session& s, const Json& args) {
  auto names = layers::layer_names_of_targets(s, "layiso", args);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return std::unexpected(CommandError::invalid_params("layiso", "select objects on the layers to isolate"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  layers::save_layer_previous(d);
  d.header.set("VELLMORE_LAYISO", doc::HeaderValue(layers::snapshot_text(d.layers)));
  for (auto& l : d.layers)
    if (std::none_of(names->begin(), names->end(), [&](const std::string& n) { return doc::iequals(n, l.name); }))
      l.on = false;
  d.header.set("CLAYER", doc::HeaderValue(names->front()));
  std::string joined;
  for (const auto& n : *names) joined += (joined.empty() ? "" : ", ") + n;
  return Json{{"message", "Layer(s) " + joined + " have been isolated."}};
}

CmdResult<Json> restore_snapshot(Session& s, const char* var, const char* op, const char* failure) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto table = layers::read_snapshot(*s.current()->drawing, var);
  if (!table) return std::unexpected(CommandError::invalid_params(op, failure));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->layers = std::move(*table);
  return Json(nullptr);
}

}  // namespace

std::vector<RowBinding> layer_snapshot_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("layiso", layiso, "{handles?}"));
  rows.push_back(op_row("layuniso", [](Session& s, const Json&) {
    return restore_snapshot(s, "VELLMORE_LAYISO", "layuniso", "No isolated layers.");
  }, "{}"));
  rows.push_back(op_row("layerp", [](Session& s, const Json&) -> CmdResult<Json> {
    auto r = restore_snapshot(s, "VELLMORE_LAYERP", "layerp", "No previous layer state.");
    if (!r) return r;
    return Json{{"message", "Restored previous layer states."}};
  }, "{}"));
  return rows;
}

}  // namespace engine::cmd
