#include "engine/point_input.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "doc/hatch_catalog.hpp"
#include "doc/text_util.hpp"
#include "engine/cmdline.hpp"
#include "engine/lisp/evaluation.hpp"
#include "engine/lisp/point_text.hpp"
#include "engine/prompt_keyword.hpp"
#include "engine/session.hpp"
#include "engine/snap/deferred.hpp"
#include "engine/units.hpp"

namespace engine {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

struct SnapName {
  std::string_view name;
  std::uint32_t bits;
};
constexpr SnapName kSnapNames[] = {
    {"endpoint", 1},     {"midpoint", 2},  {"center", 4},      {"centre", 4},         {"node", 8},
    {"quadrant", 16},    {"intersection", 32}, {"insertion", 64}, {"perpendicular", 128}, {"tangent", 256},
    {"nearest", 512},    {"gcenter", 1024}, {"gcentre", 1024}, {"apparent", 2048},    {"appint", 2048},
    {"extension", 4096}, {"parallel", 8192}, {"none", 0},
};

std::string_view drop_leading(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  return s;
}

Ucs reading_frame(const Session& s) {
  Ucs u = s.current_ucs();
  return u.is_planar_right_handed() ? u : Ucs::world();
}

std::optional<geom::Vec2> as_point(const Session& s, std::string_view text) {
  return lisp::parse_point_text(text, s.last_point, s.angle_settings(), reading_frame(s));
}

bool is_plain_number(std::string_view t) {
  const auto n = units::read_number(t);
  return n && std::isfinite(*n);
}

geom::Vec2 unit_or_zero(geom::Vec2 v) {
  const double len = v.length();
  if (!(len > 1e-9) || !std::isfinite(len)) return {0, 0};
  return v * (1.0 / len);
}

// A modifier word typed at a point prompt, or none.
std::optional<PointModifier> modifier_word(const Session& s, const Prompt& prompt, std::string_view text,
                                           std::string& echo) {
  const std::string_view bare = drop_leading(text, "_'");
  if (bare.starts_with('<')) {
    const std::string_view after = bare.substr(1);
    const auto angle = units::parse_angle_input(s.angle_settings(), after);
    const geom::Vec2 base = prompt.base_point ? *prompt.base_point : s.last_point;
    if (!angle || !base.is_finite()) return std::nullopt;
    echo = std::string(drop_leading(text, "_'<"));
    return modifier::AngleOverride{base, {std::cos(*angle), std::sin(*angle)}};
  }
  if (auto f = parse_point_filter(bare)) return modifier::Filter{f->x, f->y, f->z, std::nullopt};
  if (auto bits = parse_snap_keyword(bare)) return modifier::SnapOverride{*bits};
  const std::string w = doc::ascii_lower(bare);
  if (w == "tt") return modifier::TempTrackPoint{};
  if (w == "tk") return modifier::Tracking{};
  if (w == "fro" || w == "from") return modifier::From{};
  if (w == "m2p" || w == "mtp") return modifier::MidBetween{};
  if (w.size() >= 3 && w.size() <= 8 && std::string_view("tracking").starts_with(w)) return modifier::Tracking{};
  return std::nullopt;
}

// Steps that only apply at a point prompt: modifiers and the overrides waiting for a distance.
// Returns a result when the text was used up here.
std::optional<CmdResult<void>> point_prompt_words(Session& s, const Prompt& prompt, std::string_view text) {
  if (!match_prompt_keyword(prompt.keywords, text)) {
    std::string echo;
    if (auto m = modifier_word(s, prompt, text, echo)) {
      if (s.point_modifiers.size() >= kMaxPointModifiers) {
        s.print("Too many point modifiers.");
        return CmdResult<void>{};
      }
      if (std::holds_alternative<modifier::AngleOverride>(*m)) s.print("Angle Override: " + echo);
      if (std::holds_alternative<modifier::SnapOverride>(*m) && !s.point_modifiers.empty() &&
          std::holds_alternative<modifier::SnapOverride>(s.point_modifiers.back()))
        s.point_modifiers.pop_back();
      s.point_modifiers.push_back(std::move(*m));
      return CmdResult<void>{};
    }
  }
  if (s.point_modifiers.empty()) return std::nullopt;
  const bool reads_as_point = as_point(s, text).has_value();
  if (auto* t = std::get_if<modifier::Tracking>(&s.point_modifiers.back()); t && t->point && !reads_as_point) {
    if (auto d = units::parse_distance(text)) {
      const double angle = s.drafting().ucs_angle;
      geom::Vec2 dir = unit_or_zero(ortho_project(*t->point, s.cursor, angle) - *t->point);
      if (dir.length() == 0.0) dir = {std::cos(angle), std::sin(angle)};
      const geom::Vec2 p = *t->point + dir * *d;
      if (p.is_finite()) return s.pick_point(p.x, p.y);
    }
  }
  if (auto* ao = std::get_if<modifier::AngleOverride>(&s.point_modifiers.back())) {
    if (reads_as_point) {
      s.point_modifiers.pop_back();
    } else if (auto d = units::parse_distance(text)) {
      const geom::Vec2 p = ao->base + ao->direction * *d;
      s.point_modifiers.pop_back();
      if (p.is_finite()) return s.pick_point(p.x, p.y);
    }
  }
  return std::nullopt;
}

// A distance typed while the cursor rests on a tracking alignment goes along it; one typed at a
// prompt that holds a deferred perpendicular snap goes from the foot toward the cursor.
std::optional<geom::Vec2> distance_along_guide(const Session& s, const Prompt& prompt, double d) {
  if (const auto& hover = s.tracking_hover; hover && (hover->cursor - s.cursor).length() <= 1e-9) {
    if (auto path = tracking_path_direction(*hover)) return path->first + path->second * d;
  }
  if (prompt.base_point || !prompt.snap_context || prompt.snap_context->mode != SnapKind::Perpendicular ||
      !prompt.snap_context->entity)
    return std::nullopt;
  const auto entity = s.entity_snapshot(*prompt.snap_context->entity);
  if (!entity) return std::nullopt;
  const auto deferred = snap::deferred_snap_of(*entity, SnapKind::Perpendicular, prompt.snap_context->point);
  if (!deferred) return std::nullopt;
  const auto seg = snap::resolve_deferred_snap_segment(*deferred, s.cursor);
  if (!seg) return std::nullopt;
  const geom::Vec2 v = seg->second - seg->first;
  const double len = v.length();
  if (!(len > 1e-9)) return std::nullopt;
  return seg->first + v * (d / len);
}

// A layer name typed on the Greek keyboard layout, as the drawing stores it.
std::optional<std::string> greek_layer_name(const Session& s, std::string_view text) {
  const OpenDocument* d = s.current();
  if (!d) return std::nullopt;
  auto mapped = greek_layout_to_latin(final_sigma_as_sigma(text));
  if (!mapped) return std::nullopt;
  for (const auto& l : d->drawing->layers)
    if (doc::iequals(l.name, *mapped)) return l.name;
  for (const auto& l : d->drawing->layers)
    if (auto lm = greek_layout_to_latin(final_sigma_as_sigma(l.name)); lm && doc::iequals(*lm, *mapped)) return l.name;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> parse_snap_keyword(std::string_view text) {
  const std::string w = doc::ascii_lower(drop_leading(doc::trim(text), "_'"));
  if (w.size() < 3) return std::nullopt;
  for (const auto& n : kSnapNames)
    if (n.name.starts_with(w)) return n.bits;
  return std::nullopt;
}

std::optional<FilterAxes> parse_point_filter(std::string_view text) {
  const std::string w = doc::ascii_lower(text);
  if (w == ".x") return FilterAxes{true, false, false};
  if (w == ".y") return FilterAxes{false, true, false};
  if (w == ".z") return FilterAxes{false, false, true};
  if (w == ".xy") return FilterAxes{true, true, false};
  if (w == ".xz") return FilterAxes{true, false, true};
  if (w == ".yz") return FilterAxes{false, true, true};
  return std::nullopt;
}

geom::Vec2 ortho_project(geom::Vec2 base, geom::Vec2 cursor, double angle) {
  const geom::Vec2 d = cursor - base;
  if (angle == 0.0 || !std::isfinite(angle)) {
    const geom::Vec2 p = std::abs(d.x) >= std::abs(d.y) ? geom::Vec2{cursor.x, base.y} : geom::Vec2{base.x, cursor.y};
    return p.is_finite() ? p : cursor;
  }
  const geom::Vec2 ax{std::cos(angle), std::sin(angle)};
  const geom::Vec2 ay{-ax.y, ax.x};
  const double cx = d.dot(ax);
  const double cy = d.dot(ay);
  const geom::Vec2 p = std::abs(cx) >= std::abs(cy) ? base + ax * cx : base + ay * cy;
  return p.is_finite() ? p : cursor;
}

geom::Vec2 drafting_constrain(const Settings& drafting, geom::Vec2 base, geom::Vec2 cursor) {
  if (!drafting.isodraft) return ortho_project(base, cursor, drafting.ucs_angle);
  static constexpr double kAxes[3][2] = {{150, 90}, {150, 30}, {90, 30}};
  const auto& axes = kAxes[drafting.isoplane < 3 ? drafting.isoplane : 0];
  const geom::Vec2 d = cursor - base;
  const double a0 = axes[0] * kDegToRad + drafting.ucs_angle;
  const double a1 = axes[1] * kDegToRad + drafting.ucs_angle;
  const geom::Vec2 u0{std::cos(a0), std::sin(a0)};
  const geom::Vec2 u1{std::cos(a1), std::sin(a1)};
  const geom::Vec2 dir = std::abs(d.dot(u0)) > std::abs(d.dot(u1)) ? u0 : u1;
  const geom::Vec2 p = base + dir * d.dot(dir);
  return p.is_finite() ? p : cursor;
}

CmdResult<void> answer_lisp_value(Session& s, const lisp::LispValue& value) {
  if (std::holds_alternative<lisp::Nil>(value)) return {};
  if (const auto* i = std::get_if<std::int32_t>(&value)) return read_point_input(s, std::to_string(*i), false);
  if (const auto* d = std::get_if<double>(&value)) return read_point_input(s, fmt::format("{}", *d), false);
  if (const auto* t = std::get_if<std::string>(&value)) return read_point_input(s, *t, false);
  if (const auto p = lisp::to_point(value)) {
    // A point list is in the current UCS.
    const geom::Vec2 w = s.current_ucs().to_world(p->x, p->y);
    if (w.is_finite()) return s.input_line(input::Point{w});
  }
  s.print("Invalid input: " + lisp::print_form(value));
  return {};
}

CmdResult<void> read_point_input(Session& s, std::string_view raw, bool lisp_allowed) {
  const std::optional<Prompt> shown = s.current_prompt();
  if (!shown) return {};
  const Prompt& prompt = *shown;
  const std::string_view text = doc::trim(raw);
  if (text.empty()) return s.input_line(input::Enter{});

  const bool point_words = prompt.accepts_point && !prompt.picks_objects && !prompt.selection_set &&
                           (prompt.verbatim || !prompt.message.starts_with("Select"));
  if (point_words) {
    if (auto done = point_prompt_words(s, prompt, text)) return *done;
  }

  if (text.starts_with('\'')) return s.submit_line(text);

  if (lisp_allowed && !prompt.accepts_text &&
      (text.starts_with('(') || (text.size() > 1 && text.starts_with('!')))) {
    if (!(s.lisp_eval && s.lisp_eval->request.state == InputRequest::State::Pending) && !s.lisp_running) {
      const std::string_view expr = text.starts_with('!') ? text.substr(1) : text;
      auto value = lisp::eval_text(s, expr, false, false);
      if (!value) {
        s.print(value.error().fmt());
        return {};
      }
      if (!*value) return {};
      return answer_lisp_value(s, **value);
    }
  }

  bool selection_word = false;
  if (prompt.picks_objects) {
    std::string w(text.starts_with('_') ? text.substr(1) : text);
    if (auto latin = greek_layout_to_latin(w)) w = *latin;
    w = doc::ascii_lower(w);
    selection_word = w == "l" || w == "p" || w == "all" || w == "last" || w == "previous";
  }

  if (prompt.extra_text) {
    // A pattern name typed on the Greek keyboard layout.
    if (auto latin = greek_layout_to_latin(final_sigma_as_sigma(text)))
      if (auto pattern = doc::hatch_patterns::builtin(*latin)) return s.input_line(input::Text{pattern->name});
  } else if (prompt.whole_line) {
    if (auto name = greek_layer_name(s, text)) return s.input_line(input::Text{*name});
  }

  if (!selection_word) {
    auto kw = match_prompt_keyword(prompt.keywords, text);
    if (!kw && text.starts_with('_')) kw = match_prompt_keyword(prompt.keywords, text.substr(1));
    if (kw && !(prompt.accepts_number && is_plain_number(text))) return s.input_line(input::Keyword{*kw});
  }

  if (!prompt.accepts_point) return s.input_line(input::Text{std::string(text)});

  OpenDocument* d = s.current();
  if (!s.current_ucs().is_planar_right_handed() && d && !d->tilted_ucs_warned) {
    d->tilted_ucs_warned = true;
    s.print("The current UCS is tilted out of the XY plane; points are read and shown in the World UCS for now.");
  }
  if (auto p = as_point(s, text)) {
    if (auto rp = lisp::relative_polar(text, s.angle_settings()))
      s.last_relative_polar = std::pair{rp->distance, rp->angle};
    else
      s.last_relative_polar.reset();
    return s.input_line(input::Point{*p});
  }
  if (!prompt.accepts_number) {
    if (auto dist = units::parse_distance(text)) {
      if (auto p = distance_along_guide(s, prompt, *dist)) return s.input_line(input::Point{*p});
    }
  }
  if (prompt.base_point && !prompt.accepts_number) {
    if (auto dist = units::parse_distance(text)) {
      const geom::Vec2 base = *prompt.base_point;
      const Settings drafting = s.drafting();
      geom::Vec2 target = s.cursor;
      if (drafting.orthomode && !prompt.corner_band) target = drafting_constrain(drafting, base, target);
      const geom::Vec2 dir = unit_or_zero(target - base);
      const geom::Vec2 p = dir.length() == 0.0 ? base + geom::Vec2{*dist, 0} : base + dir * *dist;
      return s.input_line(input::Point{p});
    }
  }
  return s.input_line(input::Text{std::string(text)});
}

}  // namespace engine
