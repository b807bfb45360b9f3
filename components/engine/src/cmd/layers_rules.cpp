#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/ops.hpp"

namespace engine::layers {

namespace {

constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";

// Lead byte values of C1 control characters in UTF-8 are C2 80..C2 9F.
bool has_control(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0x80 && n <= 0x9F) return true;
    }
  }
  return false;
}

void add_store_layers(const doc::EntityStore& store, std::set<std::string>& out, std::size_t& visited) {
  for (const auto& e : store) {
    if (visited >= 5'000'000) return;
    ++visited;
    out.insert(doc::ascii_lower(e->common.layer));
    auto add_attribs = [&](const doc::Insert& ins) {
      for (const auto& a : ins.attribs)
        if (a.props.layer) out.insert(doc::ascii_lower(*a.props.layer));
    };
    if (auto* ins = std::get_if<doc::Insert>(&e->kind)) add_attribs(*ins);
    if (auto* ml = std::get_if<doc::MLeader>(&e->kind); ml && ml->block) add_attribs(*ml->block);
  }
}

void rename_in_store(doc::EntityStore& store, std::string_view old_name, std::string_view new_name) {
  std::vector<doc::Handle> hits;
  for (const auto& e : store)
    if (doc::iequals(e->common.layer, old_name)) hits.push_back(e->handle);
  for (auto h : hits)
    if (auto* e = store.get_mut(h)) e->common.layer = std::string(new_name);
}

bool store_uses_layer(const doc::EntityStore& store, std::string_view name) {
  for (const auto& e : store)
    if (doc::iequals(e->common.layer, name)) return true;
  return false;
}

}  // namespace

bool valid_layer_name(std::string_view name) {
  if (name.size() > 255) return false;
  if (doc::trim(name).empty()) return false;
  if (has_control(name)) return false;
  return name.find_first_of(kForbidden) == std::string_view::npos;
}

std::set<std::string> used_layer_names(const doc::Drawing& d) {
  std::set<std::string> out;
  std::size_t visited = 0;
  add_store_layers(d.model, out, visited);
  for (const auto& l : d.layouts) add_store_layers(l.entities, out, visited);
  for (const auto& [name, b] : d.blocks) add_store_layers(b->entities, out, visited);
  return out;
}

std::optional<doc::Lineweight> lineweight_from_json(const nlohmann::ordered_json& v) {
  double mm = 0.0;
  if (v.is_number()) {
    mm = v.get<double>();
  } else if (v.is_string()) {
    std::string t = doc::ascii_lower(v.get<std::string>());
    if (t == "bylayer") return doc::Lineweight::by_layer();
    if (t == "byblock") return doc::Lineweight::by_block();
    if (t == "default") return doc::Lineweight::default_();
    while (t.size() >= 2 && t.ends_with("mm")) t.resize(t.size() - 2);
    const std::string body(doc::trim(t));
    if (body.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
      mm = std::stod(body, &used);
    } catch (...) {
      return std::nullopt;
    }
    if (used != body.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(mm)) return std::nullopt;
  const double n = std::clamp(std::round(mm * 100.0), 0.0, 211.0);
  return doc::Lineweight::hundredths(static_cast<std::uint16_t>(n));
}

CmdResult<void> apply_layer_fields(doc::Layer& layer, const nlohmann::ordered_json& args) {
  if (!args.is_object()) return {};
  auto bad = [](const char* m) { return std::unexpected(CommandError::invalid_params("layer", m)); };
  auto flag = [&](const char* key, bool& field) {
    if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
  };
  flag("on", layer.on);
  flag("frozen", layer.frozen);
  flag("locked", layer.locked);
  flag("plot", layer.plot);
  if (auto it = args.find("plotStyle"); it != args.end() && it->is_string()) {
    const std::string t(doc::trim(it->get_ref<const std::string&>()));
    if (t.empty() || doc::iequals(t, "ByLayer") || doc::iequals(t, "ByBlock"))
      return bad("a layer's plot style is a style name (such as Normal)");
    layer.plot_style = t.substr(0, 255);
  }
  if (auto it = args.find("color"); it != args.end()) {
    std::optional<doc::Color> c;
    if (it->is_string()) {
      c = doc::parse_color(it->get_ref<const std::string&>());
    } else if (auto n = ops::whole_value(*it)) {
      if (*n >= 1 && *n <= 255) c = doc::Color::from_index(static_cast<std::uint8_t>(*n));
    }
    if (!c) return bad("bad colour");
    if (c->kind == doc::Color::Kind::ByLayer || c->kind == doc::Color::Kind::ByBlock)
      return bad("a layer colour must be an index or true colour");
    layer.color = *c;
  }
  if (auto it = args.find("linetype"); it != args.end() && it->is_string()) layer.linetype = it->get<std::string>();
  if (auto it = args.find("lineweight"); it != args.end()) {
    auto lw = lineweight_from_json(*it);
    if (!lw) return bad("bad lineweight");
    layer.lineweight = *lw;
  }
  if (auto it = args.find("transparency"); it != args.end())
    if (auto n = ops::whole_value(*it)) layer.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(*n, 90));
  flag("newVpFreeze", layer.vp_freeze_new);
  if (auto it = args.find("description"); it != args.end() && it->is_string()) layer.description = it->get<std::string>();
  return {};
}

CmdResult<std::optional<std::string>> layer_linetype_arg(const std::vector<doc::Linetype>& linetypes,
                                                         std::string_view op, const nlohmann::ordered_json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("linetype");
  if (it == args.end() || !it->is_string()) return std::nullopt;
  const std::string& t = it->get_ref<const std::string&>();
  if (doc::iequals(t, "ByLayer") || doc::iequals(t, "ByBlock"))
    return std::unexpected(CommandError::invalid_params(op, "a layer linetype cannot be ByLayer or ByBlock"));
  for (const auto& lt : linetypes)
    if (doc::iequals(lt.name, t)) return std::optional<std::string>(lt.name);
  return std::unexpected(
      CommandError::invalid_params_owned(op, "linetype `" + t + "` is not loaded (load it with LINETYPE)"));
}

std::string current_layer(const doc::Drawing& d) {
  if (auto v = d.header.get("CLAYER"); v && v->if_text()) return *v->if_text();
  return "0";
}

void rename_layer_everywhere(doc::Drawing& d, std::string_view old_name, std::string_view new_name) {
  rename_in_store(d.model, old_name, new_name);
  for (auto& l : d.layouts) rename_in_store(l.entities, old_name, new_name);
  for (auto& [name, b] : d.blocks) {
    if (!store_uses_layer(b->entities, old_name)) continue;
    auto copy = std::make_shared<doc::Block>(*b);
    rename_in_store(copy->entities, old_name, new_name);
    b = std::move(copy);
  }
  // Viewports keep the names of the layers they freeze.
  auto fix_viewports = [&](doc::EntityStore& store) {
    std::vector<doc::Handle> hits;
    for (const auto& e : store)
      if (auto* vp = std::get_if<doc::Viewport>(&e->kind))
        for (const auto& n : vp->frozen_layers)
          if (doc::iequals(n, old_name)) hits.push_back(e->handle);
    for (auto h : hits)
      if (auto* e = store.get_mut(h))
        for (auto& n : std::get<doc::Viewport>(e->kind).frozen_layers)
          if (doc::iequals(n, old_name)) n = std::string(new_name);
  };
  fix_viewports(d.model);
  for (auto& l : d.layouts) fix_viewports(l.entities);
}

}  // namespace engine::layers
