#include "engine/cmd/props/set.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "doc/annoscale.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::props::set {

namespace {

constexpr std::string_view kOp = "properties.set";

std::unexpected<CommandError> refuse(std::string message) {
  return std::unexpected(CommandError::invalid_params_owned(kOp, std::move(message)));
}

std::optional<doc::Color> colour_of(const Json& v) {
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n == 0) return doc::Color::by_block();
    if (n == 256) return doc::Color::by_layer();
    if (n >= 1 && n <= 255) return doc::Color::from_index(static_cast<std::uint8_t>(n));
    return std::nullopt;
  }
  if (v.is_string()) return doc::parse_color(v.get_ref<const std::string&>());
  return std::nullopt;
}

template <class Table>
CmdResult<std::string> resolve(const Table& table, std::string_view name, std::string_view message) {
  for (const auto& row : table)
    if (doc::iequals(row.name, name)) return row.name;
  return refuse(fmt::format(fmt::runtime(message), name));
}

}  // namespace

const Json* Request::member(std::string_view key) const {
  if (!members.is_object()) return nullptr;
  auto it = members.find(key);
  return it == members.end() ? nullptr : &*it;
}

std::optional<double> Request::finite(std::string_view key) const {
  const Json* v = member(key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const double x = v->get<double>();
  return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

std::optional<double> Request::positive(std::string_view key) const {
  auto v = finite(key);
  return v && *v > 0 ? v : std::nullopt;
}

std::optional<doc::Transparency> parse_transparency(const Json& v) {
  double n = 0;
  if (v.is_number()) {
    n = v.get<double>();
  } else if (v.is_string()) {
    std::string_view t = doc::trim(v.get_ref<const std::string&>());
    if (doc::iequals(t, "ByLayer")) return doc::Transparency::by_layer();
    if (doc::iequals(t, "ByBlock")) return doc::Transparency::by_block();
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    // "45 %" is refused: the blank before the sign is not part of a number.
    if (t.empty() || doc::trim(t).size() != t.size()) return std::nullopt;
    auto r = units::read_number(t);
    if (!r) return std::nullopt;
    n = *r;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(n) || n < 0 || n > 90) return std::nullopt;
  return doc::Transparency::from_percent(static_cast<std::uint8_t>(std::round(n)));
}

CmdResult<std::string> resolve_linetype(const doc::Drawing& d, std::string_view name) {
  if (doc::iequals(name, "ByLayer") || doc::iequals(name, "ByBlock")) return std::string(name);
  return resolve(d.linetypes, name, "linetype `{}` is not loaded");
}

CmdResult<std::string> resolve_dim_style(const doc::Drawing& d, std::string_view name) {
  return resolve(d.dim_styles, name, "dimension style `{}` not found");
}

CmdResult<std::string> resolve_text_style(const doc::Drawing& d, std::string_view name) {
  return resolve(d.text_styles, name, "text style `{}` not found");
}

CmdResult<void> read_common(Request& r, const doc::Drawing& d) {
  if (r.members.is_object()) {
    if (const Json* v = r.member("color")) {
      r.colour = colour_of(*v);
      if (!r.colour) return refuse("bad colour");
    }
    if (const Json* v = r.member("transparency")) {
      r.transparency = parse_transparency(*v);
      if (!r.transparency) return refuse("transparency must be ByLayer, ByBlock or a percentage from 0 to 90");
    }
    if (const Json* v = r.member("thickness")) {
      if (!v->is_number() || !std::isfinite(v->get<double>())) return refuse("thickness must be a finite number");
      r.thickness = v->get<double>();
    }
    if (const Json* v = r.member("lineweight")) {
      r.lineweight = layers::lineweight_from_json(*v);
      if (!r.lineweight) return refuse("bad lineweight");
    }
  }
  if (auto name = ops::arg_str(r.members, "linetype")) {
    auto lt = resolve_linetype(d, *name);
    if (!lt) return std::unexpected(lt.error());
    r.linetype = *lt;
  }
  if (auto name = ops::arg_str(r.members, "dimStyle")) {
    auto ds = resolve_dim_style(d, *name);
    if (!ds) return std::unexpected(ds.error());
    r.dim_style = *ds;
  }
  if (auto name = ops::arg_str(r.members, "style")) {
    auto ts = resolve_text_style(d, *name);
    if (!ts) return std::unexpected(ts.error());
    r.text_style = *ts;
  }
  return {};
}

void apply_common(doc::Entity& e, const Request& r, AppliedKeys& applied) {
  doc::Common& c = e.common;
  if (const Json* v = r.member("annotative"); v && v->is_boolean() && doc::annoscale::annotative_capable(e.kind)) {
    doc::annoscale::set_annotative(e, v->get<bool>(), r.anno_scale);
    if (auto* dim = std::get_if<doc::Dimension>(&e.kind)) dim->block.reset();
    applied.insert("annotative");
  }
  if (const Json* v = r.member("layer"); v && v->is_string()) {
    c.layer = v->get<std::string>();
    applied.insert("layer");
  }
  if (r.colour) {
    c.color = *r.colour;
    applied.insert("color");
  }
  if (r.linetype) {
    c.linetype = *r.linetype;
    applied.insert("linetype");
  }
  if (r.lineweight) {
    c.lineweight = *r.lineweight;
    applied.insert("lineweight");
  }
  if (const Json* v = r.member("ltscale"); v && v->is_number()) {
    const double s = v->get<double>();
    if (std::isfinite(s) && s > 0) {
      c.ltscale = s;
      applied.insert("ltscale");
    }
  }
  if (r.transparency) {
    c.transparency = *r.transparency;
    applied.insert("transparency");
  }
  if (r.thickness) {
    c.thickness = *r.thickness;
    applied.insert("thickness");
  }
  if (const Json* v = r.member("visible"); v && v->is_boolean()) {
    c.visible = v->get<bool>();
    applied.insert("visible");
  }
}

CmdResult<void> apply_to_entity(doc::Drawing& d, doc::Handle h, const Request& r, AppliedKeys& applied) {
  const auto where = d.space_of(h);
  if (!where) return std::unexpected(CommandError::from_lookup(doc::DocError::no_such_entity(h)));
  doc::EntityStore* store = d.space_mut(where->layout ? std::optional<std::string_view>(*where->layout) : std::nullopt);
  doc::Entity* e = store ? store->get_mut(h) : nullptr;
  if (e == nullptr) return std::unexpected(CommandError::from_lookup(doc::DocError::no_such_entity(h)));
  apply_common(*e, r, applied);
  std::visit(doc::overloaded{
                 [&](doc::Line& x) { apply_line(x, r, applied); },
                 [&](doc::Arc& x) { apply_arc(x, r, applied); },
                 [&](doc::Circle& x) { apply_circle(x, r, applied); },
                 [&](doc::LwPolyline& x) { apply_lwpolyline(x, r, applied); },
                 [&](doc::Insert& x) { apply_insert(x, r, applied); },
                 [&](doc::Hatch& x) { apply_hatch(x, d, r, applied); },
                 [&](doc::Text& x) { apply_text(x, h, r, applied); },
                 [&](doc::MText& x) { apply_mtext(x, r, applied); },
                 [&](doc::MLeader& x) { apply_mleader(x, r, applied); },
                 [&](doc::Dimension& x) { apply_dimension(d, x, h, r, applied); },
                 [](auto&) {},
             },
             e->kind);
  return {};
}

std::vector<std::string> ignored_keys(const Json& request, const AppliedKeys& applied) {
  std::vector<std::string> out;
  if (!request.is_object()) return out;
  for (const auto& [key, value] : request.items())
    if (key != "handle" && key != "handles" && !applied.contains(key)) out.push_back(key);
  std::sort(out.begin(), out.end());
  return out;
}

Json reply(std::uint64_t locked, std::uint64_t outside, std::uint64_t changed, const std::vector<std::string>& ignored) {
  std::vector<std::string> lines;
  if (locked == 1) lines.emplace_back("1 object was on a locked layer.");
  if (locked > 1) lines.push_back(fmt::format("{} objects were on a locked layer.", locked));
  if (outside == 1) lines.emplace_back("1 object was not in the working set.");
  if (outside > 1) lines.push_back(fmt::format("{} objects were not in the working set.", outside));
  if (changed == 0 && !lines.empty()) lines.emplace_back("Nothing was changed.");
  Json out;
  out["changed"] = changed;
  out["ignored"] = ignored;
  out["locked"] = locked + outside;
  if (!lines.empty()) out["message"] = fmt::format("{}", fmt::join(lines, " "));
  return out;
}

CmdResult<Json> run(Session& session, const Json& args) {
  auto handles = ops::target_handles(session, kOp, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return refuse("nothing selected");
  const OpenDocument* od = session.current();
  if (od == nullptr) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  std::optional<std::unordered_set<doc::Handle>> working;
  if (d.refedit) {
    working.emplace();
    for (const auto& w : d.refedit->working) working->insert(w.object);
  }
  std::vector<doc::Handle> kept;
  std::unordered_set<doc::Handle> seen;
  std::uint64_t locked = 0, outside = 0;
  for (const doc::Handle h : *handles) {
    const doc::EntityPtr e = d.entity(h);
    if (!e) return std::unexpected(CommandError::from_lookup(doc::DocError::no_such_entity(h)));
    if (!seen.insert(h).second) continue;
    if (working && !working->contains(h)) {
      ++outside;
      continue;
    }
    if (const doc::Layer* l = d.layer(e->common.layer); l && l->locked) {
      ++locked;
      continue;
    }
    kept.push_back(h);
  }
  Request r;
  r.members = args;
  if (auto ok = read_common(r, d); !ok) return std::unexpected(ok.error());
  if (auto ok = read_dimension_args(r, d); !ok) return std::unexpected(ok.error());
  if (auto ok = check_pattern(d, kept, r); !ok) return std::unexpected(ok.error());
  if (kept.empty()) return reply(locked, outside, 0, {});
  prepare_text_ends(r, d, kept);
  prepare_dimension_positions(r, d, kept);
  r.anno_scale = d.current_annotation_scale();

  auto edit = session.active_document_mut();
  if (!edit) return std::unexpected(edit.error());
  doc::Drawing& m = **edit;
  if (const Json* layer = r.member("layer"); layer && layer->is_string()) m.ensure_layer(layer->get<std::string>());
  if (r.colour) make_blocks_colour_neutral(m, kept);
  AppliedKeys applied;
  for (const doc::Handle h : kept)
    if (auto ok = apply_to_entity(m, h, r, applied); !ok) return std::unexpected(ok.error());
  return reply(locked, outside, kept.size(), ignored_keys(args, applied));
}

}  // namespace engine::props::set
