#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::layers {

std::optional<std::size_t> find_layer_state(const doc::Drawing& d, std::string_view name) {
  for (std::size_t i = 0; i < d.layer_states.size(); ++i)
    if (d.layer_states[i].name == name) return i;
  for (std::size_t i = 0; i < d.layer_states.size(); ++i)
    if (doc::iequals(d.layer_states[i].name, name)) return i;
  return std::nullopt;
}

}  // namespace engine::layers

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(std::string_view op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

std::optional<std::string> text_arg(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

CmdResult<Json> state_save(Session& s, const Json& args) {
  auto name = text_arg(args, "name");
  if (!name) return std::unexpected(bad("layerstate.save", "`name` is required"));
  if (!layers::valid_layer_name(*name)) return std::unexpected(bad("layerstate.save", "invalid name"));
  std::int64_t mask = 2047;
  if (auto it = args.find("mask"); it != args.end() && !it->is_null()) {
    auto n = ops::whole_value(*it);
    if (!n || *n > 2047)
      return std::unexpected(bad("layerstate.save", "`mask` must be a sum of layer state bits (0 to 2047)"));
    mask = static_cast<std::int64_t>(*n) | 512;
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  doc::LayerState st{*name, d.layers, mask, layers::current_layer(d), ""};
  if (auto i = layers::find_layer_state(d, *name)) d.layer_states.erase(d.layer_states.begin() + static_cast<std::ptrdiff_t>(*i));
  d.layer_states.push_back(std::move(st));
  return Json(nullptr);
}

CmdResult<Json> state_list(Session& s, const Json&) {
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  Json states = Json::array();
  std::string message;
  for (const auto& st : od->drawing->layer_states) {
    states.push_back(Json{{"name", st.name}, {"layers", st.layers.size()}});
    message += (message.empty() ? "" : ", ") + st.name;
  }
  if (message.empty()) message = "No saved layer states.";
  return Json{{"states", std::move(states)}, {"message", message}};
}

CmdResult<Json> state_delete(Session& s, const Json& args) {
  auto name = text_arg(args, "name");
  if (!name) return std::unexpected(bad("layerstate.delete", "`name` is required"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto i = layers::find_layer_state(*s.current()->drawing, *name);
  if (!i) return std::unexpected(bad("layerstate.delete", "no such layer state"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->layer_states.erase((*dr)->layer_states.begin() + static_cast<std::ptrdiff_t>(*i));
  return Json(nullptr);
}

CmdResult<Json> state_rename(Session& s, const Json& args) {
  auto from = text_arg(args, "from");
  if (!from) return std::unexpected(bad("layerstate.rename", "`from` is required"));
  auto to_raw = text_arg(args, "to");
  if (!to_raw) return std::unexpected(bad("layerstate.rename", "`to` is required"));
  const std::string to(doc::trim(*to_raw));
  if (!layers::valid_layer_name(to)) return std::unexpected(bad("layerstate.rename", "invalid name"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  if (std::any_of(d.layer_states.begin(), d.layer_states.end(), [&](const doc::LayerState& st) { return doc::iequals(st.name, to); }))
    return std::unexpected(bad("layerstate.rename", "layer state `" + to + "` already exists"));
  auto i = layers::find_layer_state(d, *from);
  if (!i) return std::unexpected(bad("layerstate.rename", "no such layer state"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->layer_states[*i].name = to;
  return Json(nullptr);
}

CmdResult<Json> state_restore(Session& s, const Json& args) {
  auto name = text_arg(args, "name");
  if (!name) return std::unexpected(bad("layerstate.restore", "`name` is required"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto i = layers::find_layer_state(*s.current()->drawing, *name);
  if (!i) return std::unexpected(bad("layerstate.restore", "no such layer state"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  const doc::LayerState st = d.layer_states[*i];
  const std::int64_t m = st.mask;
  auto saved = [&](std::string_view n) {
    return std::find_if(st.layers.begin(), st.layers.end(), [&](const doc::Layer& l) { return doc::iequals(l.name, n); });
  };
  if (const doc::Layer* cur = d.layer(st.current)) {
    const auto in_state = saved(cur->name);
    const bool thawed_by_restore = (m & 2) && in_state != st.layers.end();
    if (!cur->frozen || thawed_by_restore) d.header.set("CLAYER", doc::HeaderValue(cur->name));
  }
  const std::string current = layers::current_layer(d);
  for (auto& l : d.layers) {
    const auto it = saved(l.name);
    if (it == st.layers.end()) continue;
    if (m & 1) l.on = it->on;
    if (m & 2) l.frozen = it->frozen && !doc::iequals(l.name, current);
    if (m & 4) l.locked = it->locked;
    if (m & 8) l.plot = it->plot;
    if (m & 16) l.vp_freeze_new = it->vp_freeze_new;
    if (m & 32) l.color = it->color;
    if (m & 64) l.linetype = it->linetype;
    if (m & 128) l.lineweight = it->lineweight;
    if (m & 256) l.plot_style = it->plot_style;
    if (m & 1024) l.transparency = it->transparency;
  }
  return Json(nullptr);
}

CmdResult<Json> layer_delete(Session& s, const Json& args) {
  auto name = text_arg(args, "name");
  if (!name) return std::unexpected(bad("layer.delete", "`name` is required"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  if (*name == "0" || doc::iequals(*name, "Defpoints") || doc::iequals(*name, layers::current_layer(d)))
    return std::unexpected(bad("layer.delete", "cannot delete layer 0, Defpoints or the current layer"));
  const doc::Layer* l = d.layer(*name);
  if (!l) return std::unexpected(bad("layer.delete", "no layer `" + *name + "`"));
  if (layers::used_layer_names(d).contains(doc::ascii_lower(l->name)))
    return std::unexpected(bad("layer.delete", "layer has objects on it"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  std::erase_if((*dr)->layers, [&](const doc::Layer& x) { return doc::iequals(x.name, *name); });
  return Json(nullptr);
}

}  // namespace

std::vector<RowBinding> layer_state_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("layerstate.save", state_save, "{name, mask?: 0..2047}"));
  rows.push_back(op_row("layerstate.restore", state_restore, "{name}"));
  rows.push_back(op_row("layerstate.list", state_list, "{}"));
  rows.push_back(op_row("layerstate.delete", state_delete, "{name}"));
  rows.push_back(op_row("layerstate.rename", state_rename, "{from, to}"));
  rows.push_back(op_row("layer.delete", layer_delete, "{name}"));
  return rows;
}

}  // namespace engine::cmd
