// Grip edits as operations by name: stretch one grip with the coincident grips of other objects,
// stretch several hot grips, move, rotate, scale and mirror about a grip or point, grip options.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/grip_points.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/griphot.hpp"
#include "engine/cmd/modify2/blend.hpp"
#include "engine/cmd/modify2/mocoro.hpp"
#include "engine/entity_guards.hpp"
#include "engine/grip_groups.hpp"
#include "engine/grips.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

using Json = nlohmann::ordered_json;
using geom::Vec2;

namespace {

constexpr std::size_t kMaxGripPairs = 1000;

CommandError bad(std::string_view op, std::string_view text) { return CommandError::invalid_params(op, text); }

bool non_empty_object(const Json& a) { return a.is_object() && !a.empty(); }

std::optional<std::size_t> grip_number(const Json& a, std::string_view key) {
  if (!a.is_object() || !a.contains(key)) return std::nullopt;
  const Json& v = a[std::string(key)];
  if (v.is_number_unsigned()) return static_cast<std::size_t>(v.get<std::uint64_t>());
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::size_t>(v.get<std::int64_t>());
  return std::nullopt;
}

std::optional<Vec2> arg_point(const Json& a, std::string_view key) {
  if (!a.is_object() || !a.contains(key)) return std::nullopt;
  return ops::json_point(a[std::string(key)]);
}

CmdResult<Vec2> required_point(std::string_view op, const Json& a, std::string_view key) {
  if (auto p = arg_point(a, key)) return *p;
  return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` ([x, y]) is required", key)));
}

bool copy_flag(const Json& a) { return a.is_object() && a.contains("copy") && a["copy"].is_boolean() && a["copy"].get<bool>(); }

}  // namespace

// A point as [x, y]; a coordinate that is not finite is written as null.
Json json_point(Vec2 p) {
  const auto coord = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  return Json::array({coord(p.x), coord(p.y)});
}

namespace {

Json handles_json(const std::vector<doc::Handle>& hs) {
  Json arr = Json::array();
  for (const auto h : hs) arr.push_back(h.to_hex());
  return arr;
}

CmdResult<Vec2> grip_base_point(std::string_view op, const Session& s, const Json& a,
                                std::optional<doc::Handle> default_object) {
  if (!non_empty_object(a))
    return std::unexpected(bad(op, default_object ? "`index` (grip number) is required"
                                                  : "`base` or `baseHandle` + `index` is required"));
  if (auto b = arg_point(a, "base")) return *b;
  std::optional<doc::Handle> obj = a.contains("baseHandle") ? ops::handle_value(a["baseHandle"]) : std::nullopt;
  if (!obj) obj = default_object;
  if (!obj) return std::unexpected(bad(op, "`base` or `baseHandle` + `index` is required"));
  const auto index = grip_number(a, "index");
  if (!index) return std::unexpected(bad(op, "`index` (grip number) is required"));
  auto snap = s.entity_snapshot(*obj);
  if (!snap) return std::unexpected(snap.error());
  const auto pts = doc::grip_points(snap->kind);
  if (*index >= pts.size()) return std::unexpected(bad(op, "no such grip"));
  return pts[*index];
}

CmdResult<Json> transform_grip_targets(Session& s, const std::vector<doc::Handle>& targets, const geom::Affine2& m,
                                       bool copy) {
  auto done = transform::apply(s, targets, m, copy);
  if (!done) return std::unexpected(done.error());
  return Json{{"handles", handles_json(*done)}};
}

// Targets, base point and the shared tail of move, rotate, scale and mirror.
template <class MakeTransform>
CmdResult<Json> about_base(std::string_view op, Session& s, const Json& a, MakeTransform&& make) {
  auto targets = ops::target_handles(s, op, a);
  if (!targets) return std::unexpected(targets.error());
  const std::optional<doc::Handle> first = targets->empty() ? std::nullopt : std::optional(targets->front());
  auto base = grip_base_point(op, s, a, first);
  if (!base) return std::unexpected(base.error());
  CmdResult<geom::Affine2> m = make(*base);
  if (!m) return std::unexpected(m.error());
  return transform_grip_targets(s, *targets, *m, copy_flag(a));
}

// A dimension whose definition point the stretch moves gets its text placed again by its style,
// with its own overrides and the drawing's DIMSCALE; one whose definition point stays keeps the text
// where the grip edit left it.
void place_moved_dimension_text(const doc::Drawing& drawing, doc::Handle h, doc::EntityKind& kind) {
  auto* dim = std::get_if<doc::Dimension>(&kind);
  const doc::EntityPtr now = drawing.entity(h);
  const auto* old = now ? std::get_if<doc::Dimension>(&now->kind) : nullptr;
  if (!dim || !old) return;
  if (dim->defpt == old->defpt) return;  // exact; a NaN counts as moved
  const doc::DimStyle* named = drawing.dim_style(dim->style);
  const doc::DimStyle style = (named ? *named : doc::DimStyle::standard()).with_overrides(dim->overrides);
  style.place_text(*dim, drawing.header.real_or("DIMSCALE", 1.0));
}

CmdResult<Json> stretch_one_grip(std::string_view op, Session& s, const Json& a) {
  std::optional<doc::Handle> main;
  if (non_empty_object(a) && a.contains("handle")) main = ops::handle_value(a["handle"]);
  if (!main) {
    auto t = ops::target_handles(s, op, a);
    if (!t || t->empty()) return std::unexpected(bad(op, "`handle` is required"));
    main = t->front();
  }
  const auto index = grip_number(a, "index");
  if (!index) return std::unexpected(bad(op, "`index` (grip number) is required"));
  auto to = required_point(op, a, "to");
  if (!to) return std::unexpected(to.error());
  if (s.entity_locked(*main)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto snap = s.entity_snapshot(*main);
  if (!snap) return std::unexpected(snap.error());
  auto edited = grips::edit_grip(snap->kind, *index, *to);
  if (!edited) return std::unexpected(bad(op, "no such grip, or the result would be degenerate"));
  std::vector<std::pair<doc::Handle, doc::EntityKind>> edits{{*main, std::move(*edited)}};
  const auto pts = doc::grip_points(snap->kind);
  const Vec2 P = *index < pts.size() ? pts[*index] : *to;
  const double tol = (P.length() + 1) * 1e-9;
  auto others = ops::target_handles(s, op, a);
  if (!others) return std::unexpected(others.error());
  for (const doc::Handle h : *others) {
    if (h == *main || std::any_of(edits.begin(), edits.end(), [&](const auto& e) { return e.first == h; })) continue;
    if (s.entity_locked(h)) continue;
    auto o = s.entity_snapshot(h);
    if (!o || !std::isfinite(tol) || tol < 0) continue;
    const auto ops_ = doc::grip_points(o->kind);
    for (std::size_t g = 0; g < ops_.size(); ++g) {
      if (!((ops_[g] - P).length() <= tol)) continue;
      if (auto k = grips::edit_grip(o->kind, g, *to)) edits.emplace_back(h, std::move(*k));
      break;
    }
  }
  auto drawing = s.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  std::vector<doc::Handle> done;
  for (auto& [h, kind] : edits) {
    place_moved_dimension_text(**drawing, h, kind);
    if (auto r = replace_entity_kind(**drawing, h, std::move(kind)); !r)
      return std::unexpected(CommandError::from_lookup(r.error()));
    done.push_back(h);
  }
  return Json{{"handle", main->to_hex()}, {"handles", handles_json(done)}};
}

CmdResult<Json> grip_move_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.move";
  const bool move_form = non_empty_object(a) &&
                         ((a.contains("mode") && a["mode"].is_string() && doc::iequals(a["mode"].get<std::string>(), "move")) ||
                          (!a.contains("index") && a.contains("base")));
  if (!move_form) return stretch_one_grip(op, s, a);
  return about_base(op, s, a, [&](Vec2 base) -> CmdResult<geom::Affine2> {
    auto to = required_point(op, a, "to");
    if (!to) return std::unexpected(to.error());
    return geom::Affine2{1, 0, 0, 1, to->x - base.x, to->y - base.y};
  });
}

CmdResult<Json> grip_rotate_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.rotate";
  return about_base(op, s, a, [&](Vec2 base) -> CmdResult<geom::Affine2> {
    if (non_empty_object(a) && a.contains("angle") && a["angle"].is_number() &&
        std::isfinite(a["angle"].get<double>()))
      return geom::Affine2::rotation_about(base, a["angle"].get<double>() * geom::kPi / 180.0);
    auto to = required_point(op, a, "to");
    if (!to) return std::unexpected(to.error());
    const Vec2 v = *to - base;
    return geom::Affine2::rotation_about(base, geom::normalize_angle(std::atan2(v.y, v.x)));
  });
}

CmdResult<Json> grip_scale_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.scale";
  return about_base(op, s, a, [&](Vec2 base) -> CmdResult<geom::Affine2> {
    double f = 0;
    if (a.contains("factor") && a["factor"].is_number() && std::isfinite(a["factor"].get<double>())) {
      f = a["factor"].get<double>();
      if (!(f > 0)) return std::unexpected(bad(op, "factor must be positive"));
    } else {
      auto to = required_point(op, a, "to");
      if (!to) return std::unexpected(to.error());
      f = (*to - base).length();
      if (!(f > 1e-9) || !std::isfinite(f)) return std::unexpected(bad(op, "scale factor would be zero"));
    }
    return geom::Affine2{f, 0, 0, f, base.x - f * base.x, base.y - f * base.y};
  });
}

CmdResult<Json> grip_mirror_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.mirror";
  return about_base(op, s, a, [&](Vec2 base) -> CmdResult<geom::Affine2> {
    auto to = required_point(op, a, "to");
    if (!to) return std::unexpected(to.error());
    auto m = grips::mode_transform(GripMode::Mirror, base, *to);
    if (!m) return std::unexpected(bad(op, "the mirror line needs two distinct points"));
    return *m;
  });
}

CmdResult<Json> grip_stretch_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.stretch";
  if (!non_empty_object(a) || !a.contains("grips")) return stretch_one_grip(op, s, a);
  const Json& g = a["grips"];
  if (!g.is_array()) return std::unexpected(bad(op, "`grips` must be an array of [handle, index] pairs"));
  std::vector<GripRef> pairs;
  for (std::size_t i = 0; i < g.size() && i < kMaxGripPairs; ++i) {
    const Json& e = g[i];
    std::optional<doc::Handle> h;
    std::optional<std::size_t> k;
    if (e.is_array() && e.size() >= 2) {
      h = ops::handle_value(e[0]);
      const Json holder{{"i", e[1]}};
      k = grip_number(holder, "i");
    }
    if (!h || !k)
      return std::unexpected(
          CommandError::invalid_params_owned(op, fmt::format("`grips`: {} is not a [handle, index] pair", e.dump())));
    pairs.emplace_back(*h, *k);
  }
  if (pairs.empty()) return std::unexpected(bad(op, "`grips` is empty"));
  Vec2 delta;
  if (auto d = arg_point(a, "delta")) {
    delta = *d;
  } else {
    Vec2 base;
    if (auto b = arg_point(a, "base")) {
      base = *b;
    } else {
      auto snap = s.entity_snapshot(pairs[0].first);
      if (!snap) return std::unexpected(snap.error());
      const auto pts = doc::grip_points(snap->kind);
      if (pairs[0].second >= pts.size()) return std::unexpected(bad(op, "no such grip"));
      base = pts[pairs[0].second];
    }
    auto to = required_point(op, a, "to");
    if (!to) return std::unexpected(to.error());
    delta = *to - base;
  }
  std::vector<doc::Handle> others;
  if (a.contains("handles")) {
    auto t = ops::target_handles(s, op, a);
    if (!t) return std::unexpected(t.error());
    others = std::move(*t);
  } else if (const OpenDocument* d = s.current()) {
    others = d->filter_to_active_viewport();
  }
  auto done = apply_grip_edits(s, pairs, others, delta, copy_flag(a));
  if (!done) return std::unexpected(done.error());
  if (done->empty())
    return std::unexpected(bad(op, "no grip could be stretched (locked, missing, or the result would be degenerate)"));
  return Json{{"handles", handles_json(*done)}};
}

CmdResult<Json> grip_option_op(Session& s, const Json& a) {
  constexpr std::string_view op = "grip.option";
  const std::optional<doc::Handle> h =
      non_empty_object(a) && a.contains("handle") ? ops::handle_value(a["handle"]) : std::nullopt;
  if (!h) return std::unexpected(bad(op, "`handle` is required"));
  const auto index = grip_number(a, "index");
  if (!index) return std::unexpected(bad(op, "`index` (grip number) is required"));
  std::optional<GripAction> option;
  if (a.contains("option")) {
    const Json& o = a["option"];
    if (o.is_string()) option = grips::action_from_word(o.get<std::string>());
    else if (o.is_object() && o.size() == 1 && o.begin().value().is_null())
      option = grips::action_from_word(o.begin().key());
  }
  if (!option)
    return std::unexpected(bad(op, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"));
  if (s.entity_locked(*h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto snap = s.entity_snapshot(*h);
  if (!snap) return std::unexpected(snap.error());
  const std::optional<double> value =
      a.contains("value") && a["value"].is_number() ? std::optional(a["value"].get<double>()) : std::nullopt;
  auto kind = grips::apply_option(snap->kind, *index, *option, arg_point(a, "to"), value);
  if (!kind) return std::unexpected(bad(op, "that option doesn't apply to this grip, or the result would be degenerate"));
  auto drawing = s.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  if (auto r = replace_entity_kind(**drawing, *h, std::move(*kind)); !r)
    return std::unexpected(CommandError::from_lookup(r.error()));
  return ops::handle_result(*h);
}

CmdResult<Json> grip_op(Session&, const Json&) {
  return std::unexpected(bad("grip", "GRIP is interactive; use grip.stretch, grip.move, grip.rotate, grip.scale or grip.mirror"));
}

RowBinding row(const char* id, JsonOp run, const char* doc) {
  RowBinding b;
  b.id = id;
  b.run = std::move(run);
  b.params_doc = doc;
  return b;
}

}  // namespace

std::vector<RowBinding> grip_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(row("grip.move", grip_move_op,
                     "{handle?, handles?, index, to} (stretch the grip) | {handles?, index, baseHandle?, to, mode: "
                     "\"move\", copy?} (move about the grip)"));
  rows.push_back(row("grip.stretch", grip_stretch_op,
                     "{handle?, handles?, index, to} | {grips: [[handle, index], ...] (several hot grips), delta | to "
                     "(+ base?), handles?, copy?}"));
  rows.push_back(row("grip.rotate", grip_rotate_op, "{handles?, base | baseHandle+index, angle (degrees) | to, copy?}"));
  rows.push_back(row("grip.scale", grip_scale_op, "{handles?, base | baseHandle+index, factor | to, copy?}"));
  rows.push_back(row("grip.mirror", grip_mirror_op, "{handles?, base | baseHandle+index, to (second mirror point), copy?}"));
  rows.push_back(row("grip.option", grip_option_op,
                     "{handle, index, option: addVertex|removeVertex|toArc|toLine|lengthen|radius, to? (point), "
                     "value? (lengthen: length change; radius)}"));
  RowBinding grip = row("grip", grip_op,
                        "interactive: select grips, then the grip modes with [Base point/Copy/Undo/Reference/eXit]; "
                        "JSON: use grip.stretch/move/rotate/scale/mirror");
  grip.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<GripCommand>();
  };
  rows.push_back(std::move(grip));
  RowBinding mocoro = row("mocoro", mocoro::op_mocoro,
                          "{handles?, base: [x,y], ops: [{move: [x,y]} | {copy: [x,y]} | {rotate: degrees} | {scale: "
                          "factor} | {base: [x,y]}]} → {handles (copies)}");
  mocoro.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<MocoroCommand>();
  };
  rows.push_back(std::move(mocoro));
  RowBinding blend = row("blend", blend::op_blend, "{h1, p1, h2, p2, continuity?: tangent|smooth}");
  blend.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<BlendCommand>();
  };
  rows.push_back(std::move(blend));
  return rows;
}

}  // namespace engine::cmd
