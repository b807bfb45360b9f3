// Construction lines: through points, at angles, as bisectors and parallel to line objects.
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kDeg = 0.017453292519943295;

CommandError msg(std::string_view text) { return CommandError::message(std::string(text)); }

geom::Vec2 unit_or_zero(geom::Vec2 v) {
  const double len = v.length();
  return len > 1e-9 && std::isfinite(len) ? v / len : geom::Vec2{};
}

struct RefLine {
  geom::Vec2 base;
  geom::Vec2 dir;
};

// Distance from p to the segment a-b.
double segment_distance(geom::Vec2 a, geom::Vec2 b, geom::Vec2 p) {
  const geom::Vec2 d = b - a;
  const double len2 = d.length_sq();
  const double t = len2 > 0.0 ? std::clamp((p - a).dot(d) / len2, 0.0, 1.0) : 0.0;
  return (a + d * t - p).length();
}

// The straight line of a line, ray, construction line or straight polyline segment (nearest the pick).
CmdResult<RefLine> xline_reference_line(const Session& s, doc::Handle h, std::optional<geom::Vec2> pick) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  if (auto* l = std::get_if<doc::Line>(&e->kind)) {
    const geom::Vec2 a{l->a.x, l->a.y}, b{l->b.x, l->b.y};
    return RefLine{a, unit_or_zero(b - a)};
  }
  if (auto* r = std::get_if<doc::Ray>(&e->kind)) return RefLine{{r->base.x, r->base.y}, unit_or_zero({r->dir.x, r->dir.y})};
  if (auto* x = std::get_if<doc::XLine>(&e->kind)) return RefLine{{x->base.x, x->base.y}, unit_or_zero({x->dir.x, x->dir.y})};
  if (auto* pl = std::get_if<doc::LwPolyline>(&e->kind); pl && pl->vertices.size() >= 2) {
    const std::size_t n = pl->vertices.size(), segs = pl->closed ? n : n - 1;
    std::size_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; pick && i < segs; ++i) {
      const double d = segment_distance(pl->vertices[i].p, pl->vertices[(i + 1) % n].p, *pick);
      if (d < best_d) best_d = d, best = i;
    }
    const auto& v = pl->vertices[best];
    if (std::fabs(v.bulge) <= 1e-12) return RefLine{v.p, unit_or_zero(pl->vertices[(best + 1) % n].p - v.p)};
  }
  return std::unexpected(msg("Select a line object."));
}

geom::Vec2 offset_point(const RefLine& line, double d, geom::Vec2 side) {
  const geom::Vec2 u = line.dir, b = line.base;
  const double c = u.x * (side.y - b.y) - u.y * (side.x - b.x);
  return b + geom::Vec2{-u.y, u.x} * (c >= 0.0 ? d : -d);
}

}  // namespace

std::optional<geom::Vec2> bisector_direction(geom::Vec2 v, geom::Vec2 p1, geom::Vec2 p2) {
  const geom::Vec2 u1 = unit_or_zero(p1 - v), u2 = unit_or_zero(p2 - v);
  if (u1 == geom::Vec2{} || u2 == geom::Vec2{}) return std::nullopt;
  const geom::Vec2 sum = u1 + u2;
  if (sum.length() < 1e-12) return geom::Vec2{-u1.y, u1.x};
  return sum / sum.length();
}

CmdResult<doc::Handle> add_xline(Session& s, geom::Vec2 base, geom::Vec2 direction) {
  const geom::Vec2 u = unit_or_zero(direction);
  if (u == geom::Vec2{} || !base.is_finite()) return std::unexpected(msg("Invalid direction."));
  doc::XLine x;
  x.base = geom::Vec3::from_xy(base);
  x.dir = geom::Vec3::from_xy(u);
  return add_with_current_props(s, x);
}

CmdResult<Json> xline_op(Session& session, const Json& args) {
  auto bad = [](std::string_view m) { return CommandError::invalid_params("xline", m); };
  geom::Vec2 base, dir;
  auto vertex = ops::arg_point(args, "vertex"), start = ops::arg_point(args, "start"), end = ops::arg_point(args, "end");
  if (vertex && start && end) {
    auto d = bisector_direction(*vertex, *start, *end);
    if (!d) return std::unexpected(bad("degenerate angle"));
    base = *vertex;
    dir = *d;
  } else if (args.is_object() && args.contains("handle")) {
    auto h = ops::handle_value(args["handle"]);
    if (!h) return std::unexpected(bad("`handle` must be a handle"));
    auto line = xline_reference_line(session, *h, std::nullopt);
    if (!line) return std::unexpected(line.error());
    dir = line->dir;
    if (auto through = ops::arg_point(args, "through")) {
      base = *through;
    } else {
      auto d = ops::required_number("xline", args, "distance");
      if (!d) return std::unexpected(d.error());
      auto side = ops::required_point("xline", args, "side");
      if (!side) return std::unexpected(side.error());
      base = offset_point(*line, *d, *side);
    }
  } else {
    auto b = ops::arg_point(args, "base");
    auto through = ops::arg_point(args, "through");
    if (!b && !through) return std::unexpected(bad("`base` is required"));
    base = b ? *b : *through;
    auto is_true = [&](const char* k) { return args.contains(k) && args[k].is_boolean() && args[k].get<bool>(); };
    if (is_true("hor")) {
      dir = {1, 0};
    } else if (is_true("ver")) {
      dir = {0, 1};
    } else if (b && through) {
      dir = *through - *b;
    } else {
      auto a = ops::required_number("xline", args, "angle");
      if (!a) return std::unexpected(a.error());
      dir = {std::cos(*a * kDeg), std::sin(*a * kDeg)};
    }
    if (!(dir.length() >= 1e-12)) return std::unexpected(bad("through point equals base"));
  }
  auto h = add_xline(session, base, dir);
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

namespace {

class XlineCommand : public Command {
 public:
  std::string_view name() const override { return "XLINE"; }

  Prompt prompt(const Session& s) const override {
    Prompt p;
    switch (phase_) {
      case 0:
        if (!first_) return Prompt::make("Specify a point", {"Hor", "Ver", "Ang", "Bisect", "Offset"}, true, false, false);
        p = Prompt::make("Specify through point", {}, true, false, false);
        p.base_point = first_;
        return p;
      case 1: return Prompt::make("Specify through point", {}, true, false, false);
      case 2: return Prompt::make("Enter angle of xline (0)", {"Reference"}, false, true, false);
      case 3:
      case 7: return Prompt::make("Select a line object", {}, true, false, false);
      case 4:
        p = Prompt::make("Enter angle of xline", {}, false, true, false);
        p.default_value = std::string("0");
        return p;
      case 5: {
        static constexpr const char* kAsk[] = {"Specify angle vertex point", "Specify angle start point",
                                               "Specify angle end point"};
        p = Prompt::make(kAsk[std::min<std::size_t>(bisect_.size(), 2)], {}, true, false, false);
        if (!bisect_.empty()) p.base_point = bisect_.front();
        return p;
      }
      case 6: {
        p = Prompt::make("Specify offset distance", {"Through"}, false, true, false);
        const double d = offsetdist(s);
        p.default_value = d < 0.0 ? std::string("Through") : fmt::format("{:.4f}", d);
        return p;
      }
      default:
        return Prompt::make(distance_mode_ ? "Specify side to offset" : "Specify through point", {}, true, false, false);
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Enter>(in) && phase_ != 6) return Step::Done;
    const auto* pt = std::get_if<input::Point>(&in);
    const auto* kw = std::get_if<input::Keyword>(&in);
    const auto* text = std::get_if<input::Text>(&in);
    switch (phase_) {
      case 0:
        if (kw) {
          if (kw->text == "Hor") phase_ = 1, angle_ = 0.0;
          else if (kw->text == "Ver") phase_ = 1, angle_ = std::numbers::pi / 2.0;
          else if (kw->text == "Ang") phase_ = 2;
          else if (kw->text == "Bisect") phase_ = 5;
          else if (kw->text == "Offset") phase_ = 6;
          return Step::Continue;
        }
        if (!pt) break;
        if (!first_) {
          first_ = pt->p;
          return Step::Continue;
        }
        if ((pt->p - *first_).length() <= 1e-12) return Step::Continue;
        return added(add_xline(s, *first_, pt->p - *first_));
      case 1:
        if (!pt) break;
        return added(add_xline(s, pt->p, {std::cos(angle_), std::sin(angle_)}));
      case 2:
        if (kw && kw->text == "Reference") {
          phase_ = 3;
          return Step::Continue;
        }
        if (!text) break;
        if (auto a = units::parse_angle_input(s.angle_settings(), text->text); a && std::isfinite(*a)) {
          angle_ = *a;
          phase_ = 1;
          return Step::Continue;
        }
        return std::unexpected(msg("Requires a valid angle."));
      case 3:
      case 7: {
        if (!pt) break;
        auto h = s.pick_under_cursor(pt->p);
        if (!h) return std::unexpected(msg("*Invalid selection*"));
        auto line = xline_reference_line(s, *h, pt->p);
        if (!line) return std::unexpected(line.error());
        if (phase_ == 7) {
          line_ = *line;
          phase_ = 8;
        } else {
          angle_ = geom::normalize_angle(std::atan2(line->dir.y, line->dir.x));
          phase_ = 4;
        }
        return Step::Continue;
      }
      case 4: {
        if (!text) break;
        auto v = units::parse_angle_input(s.angle_settings(), text->text);
        if (!v || !std::isfinite(*v)) return std::unexpected(msg("Requires a valid angle."));
        angle_ += *v;
        phase_ = 1;
        return Step::Continue;
      }
      case 5: {
        if (!pt) break;
        if (bisect_.size() < 2) {
          bisect_.push_back(pt->p);
          return Step::Continue;
        }
        auto d = bisector_direction(bisect_[0], bisect_[1], pt->p);
        if (!d) return std::unexpected(msg("Invalid angle."));
        return added(add_xline(s, bisect_[0], *d));
      }
      case 6: return offset_input(s, in);
      default: {
        if (!pt) break;
        if (!line_) return std::unexpected(msg("No line selected."));
        const geom::Vec2 base = distance_mode_ ? offset_point(*line_, distance_, pt->p) : pt->p;
        auto r = added(add_xline(s, base, line_->dir));
        if (r) phase_ = 7;
        return r;
      }
    }
    return std::unexpected(msg("Invalid input."));
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    const geom::Vec2 c{x, y};
    auto xl = [](geom::Vec2 base, geom::Vec2 dir) -> std::vector<doc::EntityKind> {
      const geom::Vec2 u = unit_or_zero(dir);
      if (u == geom::Vec2{}) return {};
      doc::XLine l;
      l.base = geom::Vec3::from_xy(base);
      l.dir = geom::Vec3::from_xy(u);
      return {l};
    };
    if (phase_ == 0 && first_) return xl(*first_, c - *first_);
    if (phase_ == 1) return xl(c, {std::cos(angle_), std::sin(angle_)});
    if (phase_ == 5 && bisect_.size() == 2)
      if (auto d = bisector_direction(bisect_[0], bisect_[1], c)) return xl(bisect_[0], *d);
    if (phase_ == 8 && line_) return xl(distance_mode_ ? offset_point(*line_, distance_, c) : c, line_->dir);
    return {};
  }

 private:
  static double offsetdist(const Session& s) {
    const OpenDocument* d = s.current();
    return d ? d->drawing->header.real_or("OFFSETDIST", 1.0) : 1.0;
  }

  StepResult added(CmdResult<doc::Handle> h) {
    if (!h) return std::unexpected(h.error());
    return Step::Continue;
  }

  StepResult offset_input(Session& s, const PromptInput& in) {
    double value = 0.0;
    if (auto* t = std::get_if<input::Text>(&in)) {
      auto v = units::parse_distance(t->text);
      if (!v || !std::isfinite(*v) || *v < 0.0) return std::unexpected(msg("Requires a non-negative distance."));
      value = *v;
    } else if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "Through") {
      value = -1.0;
    } else if (std::holds_alternative<input::Enter>(in)) {
      if (!s.current()) return std::unexpected(CommandError::no_document());
      value = offsetdist(s);
    } else {
      return std::unexpected(msg("Invalid input."));
    }
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->header.set("OFFSETDIST", value);
    distance_mode_ = value >= 0.0;
    distance_ = std::max(value, 0.0);
    phase_ = 7;
    return Step::Continue;
  }

  int phase_ = 0;
  std::optional<geom::Vec2> first_;
  std::optional<RefLine> line_;
  std::vector<geom::Vec2> bisect_;
  double angle_ = 0.0;
  double distance_ = 0.0;
  bool distance_mode_ = false;
};

}  // namespace

std::unique_ptr<Command> make_xline_command() { return std::make_unique<XlineCommand>(); }

}  // namespace engine::cmd
