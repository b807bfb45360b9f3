// ELLIPSE at the command line: by the ends of one axis or its center, then the other axis or a rotation,
// and elliptical arcs by start and end angles or parameters.
#include <cmath>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

namespace {

using geom::normalize_angle;

struct Axes {
  geom::Vec2 center;
  geom::Vec2 major;
  double ratio = 1.0;
};

doc::Ellipse to_entity(const Axes& e, double start, double end) {
  return doc::Ellipse{geom::Vec3::from_xy(e.center), geom::Vec3::from_xy(e.major), e.ratio, start, end};
}

// The ellipse parameter of a point.
double param_of_point(const Axes& e, geom::Vec2 p) {
  const double len = e.major.length();
  if (len < 1e-9) return 0.0;
  const geom::Vec2 d = p - e.center, u = e.major / len;
  return normalize_angle(std::atan2((d.y * u.x - d.x * u.y) / std::max(e.ratio * len, 1e-9), d.dot(u) / len));
}

class EllipseCommand : public Command {
 public:
  explicit EllipseCommand(bool arc) : arc_(arc) {}
  std::string_view name() const override { return "ELLIPSE"; }

  Prompt prompt(const Session&) const override {
    Prompt p;
    if (ellipse_) {
      if (!start_)
        p = Prompt::make(parameter_ ? "Specify start parameter" : "Specify start angle",
                         {parameter_ ? "Angle" : "Parameter"}, true, true, false);
      else
        p = Prompt::make(parameter_ ? "Specify end parameter" : "Specify end angle",
                         parameter_ ? std::vector<std::string>{"Angle"} : std::vector<std::string>{"Parameter"}, true,
                         true, false);
      p.base_point = ellipse_->center;
      return p;
    }
    switch (points_.size()) {
      case 0:
        if (centre_) return Prompt::make("Specify center of ellipse", {}, true, false, false);
        return Prompt::make("Specify axis endpoint of ellipse", {"Arc", "Center"}, true, false, false);
      case 1:
        p = Prompt::make(centre_ ? "Specify endpoint of axis" : "Specify other endpoint of axis", {}, true, false,
                         false);
        p.base_point = points_[0];
        return p;
      default:
        p = rotation_ ? Prompt::make("Specify rotation around major axis", {}, true, true, false)
                      : Prompt::make("Specify distance to other axis", {"Rotation"}, true, true, false);
        p.base_point = first_axis().center;
        return p;
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (ellipse_) return arc_input(s, in);
    const auto* pt = std::get_if<input::Point>(&in);
    if (pt && points_.size() < 2) {
      points_.push_back(pt->p);
      return Step::Continue;
    }
    if (pt) {
      const Axes a = first_axis();
      auto e = rotation_ ? from_rotation(normalize_angle(std::atan2(pt->p.y - a.center.y, pt->p.x - a.center.x)))
                         : from_other_axis_point(pt->p);
      return e ? finish(s, *e) : Step::Continue;
    }
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      if (k->text == "Arc") arc_ = true;
      if (k->text == "Center") centre_ = true;
      if (k->text == "Rotation" && points_.size() == 2) rotation_ = true;
      return Step::Continue;
    }
    if (auto* t = std::get_if<input::Text>(&in); t && points_.size() == 2) {
      if (rotation_) {
        auto r = units::parse_angle_input(s.angle_settings(), t->text);
        auto e = r && std::isfinite(*r) ? from_rotation(*r) : std::nullopt;
        if (!e) return std::unexpected(CommandError::message("Requires an angle between 0 and 89.4 degrees."));
        return finish(s, *e);
      }
      auto d = units::parse_distance(t->text);
      if (!d || !std::isfinite(*d)) return std::unexpected(CommandError::message("Requires a distance."));
      const Axes a = first_axis();
      const double len = a.major.length();
      const geom::Vec2 u = len > 1e-9 ? a.major / len : geom::Vec2{};
      auto e = from_other_axis_point(a.center + geom::Vec2{-u.y, u.x} * *d);
      return e ? finish(s, *e) : Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (ellipse_ || points_.empty()) return {};
    const geom::Vec2 at{x, y};
    if (points_.size() == 1) return {doc::Line{geom::Vec3::from_xy(points_[0]), geom::Vec3::from_xy(at)}};
    const Axes a = first_axis();
    auto e = rotation_ ? from_rotation(normalize_angle(std::atan2(y - a.center.y, x - a.center.x)))
                       : from_other_axis_point(at);
    if (!e) return {};
    return {to_entity(*e, 0.0, geom::kTwoPi)};
  }

 private:
  Axes first_axis() const {
    if (centre_) return {points_[0], points_[1] - points_[0], 1.0};
    const geom::Vec2 c = geom::Vec2::midpoint(points_[0], points_[1]);
    return {c, points_[0] - c, 1.0};
  }

  std::optional<Axes> from_other_axis_point(geom::Vec2 p) const {
    Axes a = first_axis();
    const double len = a.major.length(), g = (p - a.center).length();
    if (len < 1e-12 || !std::isfinite(len) || !std::isfinite(g)) return std::nullopt;
    if (len < g) {
      a.major = geom::Vec2{-a.major.y, a.major.x} * (g / len);
      a.ratio = len / g;
    } else {
      a.ratio = g / len;
    }
    if (!(a.ratio > 1e-9)) return std::nullopt;
    a.ratio = std::min(a.ratio, 1.0);
    return a;
  }

  std::optional<Axes> from_rotation(double r) const {
    Axes a = first_axis();
    if (a.major.length() < 1e-12) return std::nullopt;
    a.ratio = std::fabs(std::cos(r));
    if (!(a.ratio >= 0.010471784116245646)) return std::nullopt;
    a.ratio = std::min(a.ratio, 1.0);
    return a;
  }

  StepResult finish(Session& s, const Axes& e) {
    if (arc_) {
      ellipse_ = e;
      return Step::Continue;
    }
    auto h = add_with_current_props(s, to_entity(e, 0.0, geom::kTwoPi));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  StepResult arc_input(Session& s, const PromptInput& in) {
    const Axes& e = *ellipse_;
    const double theta = normalize_angle(std::atan2(e.major.y, e.major.x));
    double t = 0.0;
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      parameter_ = k->text == "Parameter";
      return Step::Continue;
    }
    if (auto* pt = std::get_if<input::Point>(&in)) {
      t = parameter_ ? normalize_angle(std::atan2(pt->p.y - e.center.y, pt->p.x - e.center.x) - theta)
                     : param_of_point(e, pt->p);
    } else if (auto* txt = std::get_if<input::Text>(&in)) {
      auto a = units::parse_angle_input(s.angle_settings(), txt->text);
      if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message("Requires an angle."));
      t = parameter_ ? normalize_angle(*a)
                     : param_of_point(e, e.center + geom::Vec2{std::cos(theta + *a), std::sin(theta + *a)});
    } else {
      return Step::Continue;
    }
    if (!start_) {
      start_ = t;
      return Step::Continue;
    }
    auto h = add_with_current_props(s, to_entity(e, *start_, t));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  bool arc_ = false;
  bool centre_ = false;
  bool rotation_ = false;
  bool parameter_ = false;
  std::vector<geom::Vec2> points_;
  std::optional<Axes> ellipse_;
  std::optional<double> start_;
};

}  // namespace

std::unique_ptr<Command> make_ellipse_command(bool arc) { return std::make_unique<EllipseCommand>(arc); }

}  // namespace engine::cmd
