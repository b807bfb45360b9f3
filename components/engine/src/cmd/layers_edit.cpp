#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/layers.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using layers::current_layer;

CommandError bad(std::string_view op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

std::optional<std::string> name_arg(const Json& args, const char* key = "name") {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

doc::Layer* find_layer(doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return doc::iequals(l.name, name); });
  return it == d.layers.end() ? nullptr : &*it;
}

Json listing_entry(const doc::Layer& l, bool current, bool used) {
  return Json{{"name", l.name},
              {"color", doc::color_to_json(l.color)},
              {"linetype", l.linetype},
              {"lineweight", l.lineweight.label()},
              {"on", l.on},
              {"frozen", l.frozen},
              {"locked", l.locked},
              {"plot", l.plot},
              {"transparency", l.transparency},
              {"plotStyle", l.plot_style},
              {"newVpFreeze", l.vp_freeze_new},
              {"description", l.description},
              {"current", current},
              {"used", used}};
}

CmdResult<Json> layer_list(Session& s, const Json&) {
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  const std::string cur = current_layer(d);
  const auto used = layers::used_layer_names(d);
  Json list = Json::array();
  for (const auto& l : d.layers)
    list.push_back(listing_entry(l, doc::iequals(l.name, cur), used.contains(doc::ascii_lower(l.name))));
  Json states = Json::array();
  for (const auto& st : d.layer_states) states.push_back(st.name);
  return Json{{"layers", std::move(list)}, {"states", std::move(states)}};
}

CmdResult<Json> layer_new(Session& s, const Json& args) {
  auto name = name_arg(args);
  if (!name) return std::unexpected(bad("layer.new", "`name` is required"));
  if (!layers::valid_layer_name(*name)) return std::unexpected(bad("layer.new", "invalid layer name"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  if (s.current()->drawing->layer(*name)) return std::unexpected(bad("layer.new", "layer `" + *name + "` already exists"));
  auto lt = layers::layer_linetype_arg(s.current()->drawing->linetypes, "layer.new", args);
  if (!lt) return std::unexpected(lt.error());
  doc::Layer layer = doc::Layer::new_(*name);
  if (auto r = layers::apply_layer_fields(layer, args); !r) return std::unexpected(r.error());
  if (*lt) layer.linetype = **lt;
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->layers.push_back(std::move(layer));
  if (ops::arg_bool(args, "current", false)) (*dr)->header.set("CLAYER", doc::HeaderValue(std::string(*name)));
  return Json(nullptr);
}

CmdResult<Json> layer_set(Session& s, const Json& args) {
  auto name = name_arg(args);
  if (!name) return std::unexpected(bad("layer.set", "`name` is required"));
  auto new_name = name_arg(args, "newName");
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  const std::string cur = current_layer(d);
  const doc::Layer* found = d.layer(*name);
  if (!found) return std::unexpected(bad("layer.set", "no layer `" + *name + "`"));
  doc::Layer work = *found;
  const std::string old_name = found->name;
  auto lt = layers::layer_linetype_arg(d.linetypes, "layer.set", args);
  if (!lt) return std::unexpected(lt.error());
  if (auto r = layers::apply_layer_fields(work, args); !r) return std::unexpected(r.error());
  if (*lt) work.linetype = **lt;
  if (auto it = args.find("frozen"); it != args.end() && it->is_boolean() && it->get<bool>() &&
                                     doc::iequals(old_name, cur))
    return std::unexpected(bad("layer.set", "cannot freeze the current layer"));
  if (new_name) {
    if (old_name == "0" || doc::iequals(old_name, "Defpoints"))
      return std::unexpected(bad("layer.set", "cannot rename layer 0 or Defpoints"));
    if (!layers::valid_layer_name(*new_name)) return std::unexpected(bad("layer.set", "invalid layer name"));
    if (!doc::iequals(*new_name, old_name) && d.layer(*new_name))
      return std::unexpected(bad("layer.set", "layer `" + *new_name + "` already exists"));
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& m = **dr;
  doc::Layer* target = find_layer(m, old_name);
  *target = std::move(work);
  if (new_name) {
    target->name = *new_name;
    layers::rename_layer_everywhere(m, old_name, *new_name);
    if (doc::iequals(old_name, cur)) m.header.set("CLAYER", doc::HeaderValue(std::string(*new_name)));
  }
  return Json(nullptr);
}

CmdResult<Json> layer_current(Session& s, const Json& args) {
  auto name = name_arg(args);
  if (!name) return std::unexpected(bad("layer.current", "`name` is required"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  if (!s.current()->drawing->layer(*name)) return std::unexpected(bad("layer.current", "no layer `" + *name + "`"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Layer* l = find_layer(**dr, *name);
  l->frozen = false;
  layers::save_layer_previous(**dr);
  (*dr)->header.set("CLAYER", doc::HeaderValue(std::string(l->name)));
  return Json(nullptr);
}

CmdResult<Json> laymcur(Session& s, const Json& args) {
  auto names = layers::layer_names_of_targets(s, "laymcur", args);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return std::unexpected(bad("laymcur", "select an object"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set("CLAYER", doc::HeaderValue(std::string(names->front())));
  return Json{{"message", names->front() + " is now the current layer."}};
}

// --- merge and delete ---

std::vector<std::string> string_list_arg(const Json& args, const char* key) {
  std::vector<std::string> out;
  if (!args.is_object()) return out;
  auto it = args.find(key);
  if (it == args.end()) return out;
  if (it->is_string()) {
    out.push_back(it->get<std::string>());
  } else if (it->is_array()) {
    for (const auto& v : *it) {
      if (out.size() >= 10'000) break;
      if (v.is_string()) out.push_back(v.get<std::string>());
    }
  }
  return out;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string layer_list_phrase(const std::vector<std::string>& names) {
  std::string out = names.size() == 1 ? "layer " : "layers ";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + in_quotes(names[i]);
  return out;
}

std::string object_count_phrase(std::size_t n) { return n == 1 ? "1 object" : std::to_string(n) + " objects"; }

std::optional<std::string> removal_refusal(const doc::Drawing& d, const std::string& name, bool del) {
  const char* verb = del ? "delete" : "merge";
  if (name == "0" || doc::iequals(name, "Defpoints"))
    return std::string("Cannot ") + verb + " layer " + in_quotes(name) + " (layer 0 and Defpoints always stay).";
  if (name.find('|') != std::string::npos)
    return std::string("Cannot ") + verb + " xref-dependent layer " + in_quotes(name) + ".";
  if (del && doc::iequals(name, current_layer(d))) return "Cannot delete the current layer " + in_quotes(name) + ".";
  return std::nullopt;
}

CmdResult<std::vector<std::string>> resolve_layer_list(const doc::Drawing& d, std::string_view op,
                                                       const std::vector<std::string>& given, bool del) {
  std::vector<std::string> out;
  for (const auto& raw : given) {
    const std::string name(doc::trim(raw));
    const doc::Layer* l = d.layer(name);
    if (!l) return std::unexpected(bad(op, "no layer `" + name + "`"));
    if (auto refusal = removal_refusal(d, l->name, del)) return std::unexpected(bad(op, *refusal));
    if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return doc::iequals(n, l->name); }))
      out.push_back(l->name);
  }
  if (out.empty()) return std::unexpected(bad(op, del ? "`names` is required" : "`from` is required"));
  return out;
}

using NameSet = std::unordered_set<std::string>;
NameSet name_set(const std::vector<std::string>& names) {
  NameSet s;
  for (const auto& n : names) s.insert(doc::ascii_lower(n));
  return s;
}
bool on_set(const NameSet& set, std::string_view layer) { return set.contains(doc::ascii_lower(layer)); }

std::vector<doc::Handle> handles_on_layers(const doc::EntityStore& store, const NameSet& set) {
  std::vector<doc::Handle> out;
  for (const auto& e : store)
    if (on_set(set, e->common.layer)) out.push_back(e->handle);
  return out;
}

std::size_t reassign(doc::EntityStore& store, const NameSet& set, const std::string& target) {
  const auto hits = handles_on_layers(store, set);
  for (auto h : hits)
    if (auto* e = store.get_mut(h)) e->common.layer = target;
  return hits.size();
}

std::size_t erase_on(doc::EntityStore& store, const NameSet& set) {
  const auto hits = handles_on_layers(store, set);
  for (auto h : hits) store.remove(h);
  return hits.size();
}

// Visits every store that may hold objects on the set: model space, layouts, and the block
// definitions (copied for editing only when they hold such objects; external references are left alone).
template <class F>
std::size_t each_store(doc::Drawing& d, const NameSet& set, F&& f) {
  std::size_t n = f(d.model);
  for (auto& l : d.layouts) n += f(l.entities);
  for (auto& [name, b] : d.blocks) {
    if (b->xref_path || handles_on_layers(b->entities, set).empty()) continue;
    auto copy = std::make_shared<doc::Block>(*b);
    n += f(copy->entities);
    b = std::move(copy);
  }
  return n;
}

void forget_and_remove(doc::Drawing& d, const NameSet& set) {
  for (auto& l : d.layouts) {
    std::vector<doc::Handle> vps;
    for (const auto& e : l.entities)
      if (std::holds_alternative<doc::Viewport>(e->kind)) vps.push_back(e->handle);
    for (auto h : vps) {
      auto& vp = std::get<doc::Viewport>(l.entities.get_mut(h)->kind);
      std::erase_if(vp.frozen_layers, [&](const std::string& n) { return on_set(set, n); });
      std::erase_if(vp.layer_colors, [&](const auto& p) { return on_set(set, p.first); });
    }
  }
  std::erase_if(d.layers, [&](const doc::Layer& l) { return on_set(set, l.name); });
}

CmdResult<Json> laymrg(Session& s, const Json& args) {
  auto to = name_arg(args, "to");
  if (!to) return std::unexpected(bad("laymrg", "`to` is required"));
  const std::string typed(doc::trim(*to));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  const doc::Layer* tl = d.layer(typed);
  if (!tl) return std::unexpected(bad("laymrg", "no layer `" + typed + "`"));
  const std::string target = tl->name;
  if (target.find('|') != std::string::npos)
    return std::unexpected(bad("laymrg", "cannot merge into xref-dependent layer " + in_quotes(target)));
  auto sources = resolve_layer_list(d, "laymrg", string_list_arg(args, "from"), false);
  if (!sources) return std::unexpected(sources.error());
  for (const auto& src : *sources)
    if (doc::iequals(src, target))
      return std::unexpected(bad("laymrg", "cannot merge layer " + in_quotes(target) + " into itself"));
  const NameSet set = name_set(*sources);
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& m = **dr;
  const std::size_t moved = each_store(m, set, [&](doc::EntityStore& st) { return reassign(st, set, target); });
  forget_and_remove(m, set);
  std::string message = "Merged " + layer_list_phrase(*sources) + " into " + in_quotes(target) + ": " +
                        object_count_phrase(moved) + " moved.";
  if (on_set(set, current_layer(m))) {
    find_layer(m, target)->frozen = false;
    m.header.set("CLAYER", doc::HeaderValue(std::string(target)));
    message += "\nLayer " + in_quotes(target) + " is now current.";
  }
  return Json{{"merged", *sources}, {"into", target}, {"moved", moved}, {"message", message}};
}

CmdResult<Json> laydel(Session& s, const Json& args) {
  auto names = string_list_arg(args, "names");
  for (auto& n : string_list_arg(args, "name")) names.push_back(std::move(n));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto resolved = resolve_layer_list(*s.current()->drawing, "laydel", names, true);
  if (!resolved) return std::unexpected(resolved.error());
  const NameSet set = name_set(*resolved);
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  const std::size_t erased = each_store(**dr, set, [&](doc::EntityStore& st) { return erase_on(st, set); });
  forget_and_remove(**dr, set);
  s.set_selection({});
  const std::string message = "Deleted " + layer_list_phrase(*resolved) + " and " + object_count_phrase(erased) + ".";
  return Json{{"deleted", *resolved}, {"erased", erased}, {"message", message}};
}

}  // namespace

std::vector<RowBinding> layer_edit_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("layer.new", layer_new, "{name, color?, linetype?, lineweight?, current?}"));
  rows.push_back(op_row("layer.set", layer_set, "{name, newName?, on?, frozen?, locked?, plot?, color?, linetype?, lineweight?, transparency?, description?}"));
  rows.push_back(op_row("layer.current", layer_current, "{name}"));
  rows.push_back(op_row("laymcur", laymcur, "{handles?}"));
  rows.push_back(op_row("laymrg", laymrg, "{from: [names], to} (the from layers' objects move to `to`, then the from layers are deleted)"));
  rows.push_back(op_row("laydel", laydel, "{names: [...]} (deletes the layers and every object on them)"));
  rows.push_back(op_row("layer", layer_list, "{}", make_layer_command));
  return rows;
}

}  // namespace engine::cmd
