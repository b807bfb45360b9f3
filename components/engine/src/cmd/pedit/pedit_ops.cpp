// The pedit operation: one option applied to each target polyline (lines and arcs converted).
#include <algorithm>
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::pedit {

namespace {

using geom::PolyVertex;

constexpr std::string_view kOp = "pedit";

CommandError bad(std::string_view text) { return CommandError::invalid_params(kOp, text); }
CommandError locked() { return CommandError::message("The object is on a locked layer."); }
CommandError not_polyline() { return CommandError::message("Object selected is not a polyline."); }

// The option's full name for its full or one-letter form; none when unknown.
std::optional<std::string> option_name(std::string_view option) {
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {"c", "close"}, {"o", "open"},    {"j", "join"},    {"w", "width"},    {"f", "fit"},
      {"s", "spline"}, {"d", "decurve"}, {"r", "reverse"}, {"l", "ltypegen"}, {"e", "vertex"}};
  for (const auto& [letter, name] : kForms)
    if (option == letter || option == name) return std::string(name);
  return std::nullopt;
}

CmdResult<std::vector<std::optional<geom::Vec2>>> read_tangents(const Json& args, std::size_t count) {
  std::vector<std::optional<geom::Vec2>> out(count);
  if (!args.contains("tangents") || args["tangents"].is_null()) return out;
  if (!args["tangents"].is_array()) return std::unexpected(bad("`tangents` must be a list of {index, direction}"));
  for (const auto& t : args["tangents"]) {
    const auto i = t.is_object() && t.contains("index") ? ops::whole_value(t["index"]) : std::nullopt;
    const auto d = t.is_object() && t.contains("direction") ? ops::json_point(t["direction"]) : std::nullopt;
    if (!i || !d) return std::unexpected(bad("`tangents` must be a list of {index, direction}"));
    const double n = d->length();
    if (*i < count && n > 1e-12) out[*i] = geom::Vec2{d->x / n, d->y / n};
  }
  return out;
}

CmdResult<std::size_t> vertex_index(const Json& args, std::string_view key, std::size_t count,
                                    std::optional<std::size_t> def) {
  std::optional<std::uint64_t> i;
  if (args.contains(key) && !args[key].is_null()) i = ops::whole_value(args[key]);
  else if (def) i = *def;
  if (!i) return std::unexpected(bad(fmt::format("`{}` is required", key)));
  if (*i >= count) return std::unexpected(bad("vertex index out of range"));
  return static_cast<std::size_t>(*i);
}

CmdResult<void> write(Session& s, doc::Handle h, doc::LwPolyline pl) {
  auto drawing = s.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  if (auto r = replace_entity_kind(**drawing, h, std::move(pl)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  return {};
}

CmdResult<Json> break_vertices(Session& s, const doc::Entity& e, const doc::LwPolyline& pl, std::size_t a, std::size_t b) {
  auto pieces = break_pieces(pl, std::min(a, b), std::max(a, b));
  if (!pieces) return std::unexpected(CommandError::message(pieces.error()));
  if (auto r = s.replace_entity(e.handle, (*pieces)[0]); !r) return std::unexpected(r.error());
  const OpenDocument* d = s.current();
  const auto space = d ? d->drawing->space_of(e.handle) : std::nullopt;
  Json handles = Json::array({e.handle.to_hex()});
  for (std::size_t k = 1; k < pieces->size(); ++k) {
    auto h = s.add_entity_in_space(space ? space->layout : std::nullopt, e.common, (*pieces)[k]);
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
  }
  return Json{{"handle", e.handle.to_hex()}, {"handles", std::move(handles)}};
}

// One vertex action; a result object when the action wrote the drawing itself (break).
CmdResult<std::optional<Json>> vertex_action(Session& s, const doc::Entity& e, doc::LwPolyline& pl, const Json& args) {
  auto& v = pl.vertices;
  const std::optional<std::uint64_t> idx =
      args.contains("index") && !args["index"].is_null() ? ops::whole_value(args["index"]) : std::nullopt;
  if (!idx) return std::unexpected(bad("`index` is required"));
  if (*idx >= v.size()) return std::unexpected(bad("vertex index out of range"));
  const std::size_t i = static_cast<std::size_t>(*idx);
  const std::string action = ops::arg_str(args, "action").value_or("move");
  if (action == "move" || action == "insert") {
    auto to = ops::required_point(kOp, args, "to");
    if (!to) return std::unexpected(to.error());
    if (action == "move") {
      v[i].p = *to;
    } else {
      if (v.size() >= kMaxVertices) return std::unexpected(bad("too many vertices"));
      v[i].bulge = 0;
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i) + 1, PolyVertex{*to});
    }
  } else if (action == "straighten" || action == "break") {
    auto j = vertex_index(args, "index2", v.size(), i);
    if (!j) return std::unexpected(j.error());
    if (action == "break") {
      auto r = break_vertices(s, e, pl, i, *j);
      if (!r) return std::unexpected(r.error());
      return std::optional<Json>(std::move(*r));
    }
    const std::size_t lo = std::min(i, *j), hi = std::max(i, *j);
    if (hi > lo + 1) v.erase(v.begin() + static_cast<std::ptrdiff_t>(lo) + 1, v.begin() + static_cast<std::ptrdiff_t>(hi));
    v[lo].bulge = 0;
  } else if (action == "width") {
    const double sw = std::max(0.0, ops::arg_number(args, "startWidth", 0));
    v[i].start_width = sw;
    v[i].end_width = std::max(0.0, ops::arg_number(args, "endWidth", sw));
  } else if (action != "regen") {
    return std::unexpected(bad("action must be move, insert, straighten, break, width or regen"));
  }
  return std::optional<Json>{};
}

}  // namespace

CmdResult<Json> apply_option(Session& s, doc::Handle h, std::string_view option, const Json& in) {
  const Json args = in.is_object() ? in : Json::object();
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  if (s.entity_locked(h)) return std::unexpected(locked());
  const bool convertible = std::holds_alternative<doc::Line>(e->kind) || std::holds_alternative<doc::Arc>(e->kind);
  if (!convertible && !std::holds_alternative<doc::LwPolyline>(e->kind)) return std::unexpected(not_polyline());
  if (convertible && args.contains("convert") && args["convert"] == false) return std::unexpected(not_polyline());
  auto converted = polyline_from_entity(e->kind);
  if (!converted) return std::unexpected(CommandError::message("Cannot convert."));
  doc::LwPolyline pl = std::move(*converted);
  const auto name = option_name(option);
  if (!name) return std::unexpected(bad("unknown option"));
  Json result{{"handle", h.to_hex()}};
  if (*name == "close") {
    pl.closed = pl.vertices.size() >= 2;
  } else if (*name == "open") {
    pl.closed = false;
  } else if (*name == "join") {
    if (auto r = s.replace_entity(h, pl); !r) return std::unexpected(r.error());
    const Json& list = args.contains("handles2") ? args["handles2"] : args.contains("join") ? args["join"] : Json();
    auto joined = join(s, h, json_handles(list), ops::arg_number(args, "fuzz", 0));
    if (!joined) return std::unexpected(joined.error());
    result["joined"] = *joined;
    return result;
  } else if (*name == "width") {
    auto w = ops::required_number(kOp, args, "width");
    if (!w) return std::unexpected(w.error());
    if (*w < 0) return std::unexpected(bad("width must be non-negative"));
    pl.const_width = *w;
    for (auto& v : pl.vertices) v.start_width = v.end_width = 0;
  } else if (*name == "fit") {
    auto tangents = read_tangents(args, pl.vertices.size());
    if (!tangents) return std::unexpected(tangents.error());
    pl.vertices = fit_curve(pl.vertices, pl.closed, *tangents);
  } else if (*name == "spline") {
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    pl.vertices = spline_curve(pl.vertices, pl.closed, d->drawing->header.int_or("SPLINESEGS", 8));
  } else if (*name == "decurve") {
    for (auto& v : pl.vertices) v.bulge = 0;
  } else if (*name == "reverse") {
    pl = reversed(std::move(pl));
  } else if (*name == "ltypegen") {
    pl.plinegen = args.contains("on") ? ops::arg_bool(args, "on", !pl.plinegen) : !pl.plinegen;
  } else {
    auto wrote = vertex_action(s, *e, pl, args);
    if (!wrote) return std::unexpected(wrote.error());
    if (*wrote) return std::move(**wrote);
  }
  if (auto r = write(s, h, std::move(pl)); !r) return std::unexpected(r.error());
  return result;
}

CmdResult<Json> pedit_op(Session& s, const Json& args) {
  auto targets = ops::target_handles(s, kOp, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(bad("`handle` is required"));
  if (!args.is_object() || !args.contains("option") || !args["option"].is_string())
    return std::unexpected(bad("`option` is required"));
  const std::string option = doc::ascii_lower(args["option"].get<std::string>());
  Json results = Json::array();
  for (auto h : *targets) {
    auto r = apply_option(s, h, option, args);
    if (!r) return std::unexpected(r.error());
    results.push_back(std::move(*r));
  }
  if (results.size() == 1) return results[0];
  return Json{{"results", std::move(results)}};
}

}  // namespace engine::pedit
