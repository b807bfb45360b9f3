// ELLIPSE at the command line: by the ends of one axis or its center, then the other axis or a rotation,
// and elliptical arcs by start and end angles or parameters.
#include <cmath>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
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

// The isocircle option: its center, then a radius or diameter in the current isometric plane.
struct IsocircleMachine {
  std::optional<geom::Vec2> center;
  bool diameter = false;

  // The radius a picked point gives: its offset written along the plane's two axes.
  static std::optional<double> radius_of_point(geom::Vec2 offset, std::uint8_t plane) {
    static constexpr double kAxes[3][2] = {{90.0, 150.0}, {30.0, 150.0}, {30.0, 90.0}};
    const double a = kAxes[std::min<std::uint8_t>(plane, 2)][0] * 0.017453292519943295;
    const double b = kAxes[std::min<std::uint8_t>(plane, 2)][1] * 0.017453292519943295;
    const double det = std::cos(a) * std::sin(b) - std::sin(a) * std::cos(b);
    if (std::fabs(det) < 1e-12) return std::nullopt;
    const double s = (offset.x * std::sin(b) - offset.y * std::cos(b)) / det;
    const double t = (std::cos(a) * offset.y - std::sin(a) * offset.x) / det;
    const double r = std::hypot(s, t);
    if (!std::isfinite(r) || r <= 1e-12) return std::nullopt;
    return r;
  }

  std::optional<doc::Ellipse> ellipse_at(geom::Vec2 p, std::uint8_t plane) const {
    if (!center) return std::nullopt;
    auto r = radius_of_point(p - *center, plane);
    if (!r) return std::nullopt;
    return of_radius(diameter ? *r / 2 : *r, plane);
  }

  std::optional<doc::Ellipse> of_radius(double r, std::uint8_t plane) const {
    if (!center || !(r > 1e-12) || !std::isfinite(r) || !center->is_finite()) return std::nullopt;
    return isocircle(*center, r, plane);
  }
};

class EllipseCommand : public Command {
 public:
  explicit EllipseCommand(bool arc) : arc_(arc) {}
  std::string_view name() const override { return "ELLIPSE"; }

  Prompt prompt(const Session& s) const override {
    Prompt p;
    if (iso_) {
      if (!iso_->center) return Prompt::make("Specify center of isocircle", {}, true, false, false);
      p = iso_->diameter ? Prompt::make("Specify diameter of isocircle", {}, true, true, false)
                         : Prompt::make("Specify radius of isocircle", {"Diameter"}, true, true, false);
      p.base_point = iso_->center;
      return p;
    }
    if (ellipse_) {
      if (start_ && included_) {
        p = Prompt::make("Specify included angle for arc", {}, true, true, false);
        p.default_value = std::string("180");
      } else if (!start_)
        p = Prompt::make(parameter_ ? "Specify start parameter" : "Specify start angle",
                         {parameter_ ? "Angle" : "Parameter"}, true, true, false);
      else
        p = Prompt::make(parameter_ ? "Specify end parameter" : "Specify end angle",
                         parameter_ ? std::vector<std::string>{"Angle"}
                                    : std::vector<std::string>{"Parameter", "Included angle"},
                         true, true, false);
      p.base_point = ellipse_->center;
      return p;
    }
    switch (points_.size()) {
      case 0:
        if (centre_) return Prompt::make("Specify center of ellipse", {}, true, false, false);
        return Prompt::make("Specify axis endpoint of ellipse",
                            s.settings.isodraft ? std::vector<std::string>{"Arc", "Center", "Isocircle"}
                                                : std::vector<std::string>{"Arc", "Center"},
                            true, false, false);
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
    if (iso_) return isocircle_input(s, in);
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
      if (k->text == "Isocircle" && points_.empty()) iso_.emplace();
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

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    if (iso_) {
      if (auto e = iso_->ellipse_at({x, y}, s.settings.isoplane)) return {*e};
      return {};
    }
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

  StepResult isocircle_input(Session& s, const PromptInput& in) {
    const std::uint8_t plane = s.settings.isoplane;
    std::optional<doc::Ellipse> e;
    if (const auto* pt = std::get_if<input::Point>(&in)) {
      if (!iso_->center) {
        iso_->center = pt->p;
        return Step::Continue;
      }
      e = iso_->ellipse_at(pt->p, plane);
    } else if (const auto* k = std::get_if<input::Keyword>(&in)) {
      if (iso_->center && k->text == "Diameter") iso_->diameter = true;
      return Step::Continue;
    } else if (const auto* t = std::get_if<input::Text>(&in); t && iso_->center) {
      auto d = units::parse_distance(t->text);
      if (!d || !std::isfinite(*d)) return std::unexpected(CommandError::message("Requires a distance."));
      e = iso_->of_radius(iso_->diameter ? *d / 2 : *d, plane);
    }
    if (!e) return Step::Continue;
    auto h = add_with_current_props(s, *e);
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  StepResult included_input(Session& s, const PromptInput& in) {
    const Axes& e = *ellipse_;
    double w = geom::kPi;
    if (const auto* pt = std::get_if<input::Point>(&in)) {
      w = normalize_angle(std::atan2(pt->p.y - e.center.y, pt->p.x - e.center.x));
    } else if (const auto* t = std::get_if<input::Text>(&in)) {
      auto a = units::parse_angle(t->text, s.angle_settings().aunits);
      if (!a || !std::isfinite(a->radians)) return std::unexpected(CommandError::message("Requires an angle."));
      w = a->radians;
    } else if (!std::holds_alternative<input::Enter>(in)) {
      return Step::Continue;
    }
    // The end is the parameter of the direction the included angle turns to from the start point.
    const double len = e.major.length();
    double end = 0.0;
    if (len >= 1e-9) {
      const geom::Vec2 minor = geom::Vec2{-e.major.y, e.major.x} * e.ratio;
      const geom::Vec2 at = e.major * std::cos(*start_) + minor * std::sin(*start_);
      const double v = normalize_angle(std::atan2(at.y, at.x));
      end = param_of_point(e, e.center + geom::Vec2{std::cos(v + w), std::sin(v + w)});
    }
    auto h = add_with_current_props(s, to_entity(e, *start_, end));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  StepResult arc_input(Session& s, const PromptInput& in) {
    if (start_ && included_) return included_input(s, in);
    const Axes& e = *ellipse_;
    const double theta = normalize_angle(std::atan2(e.major.y, e.major.x));
    double t = 0.0;
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      if (k->text == "Included angle") {
        included_ = start_ && !parameter_;
      } else {
        parameter_ = k->text == "Parameter";
      }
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
  bool included_ = false;
  std::optional<IsocircleMachine> iso_;
  std::vector<geom::Vec2> points_;
  std::optional<Axes> ellipse_;
  std::optional<double> start_;
};

}  // namespace

std::unique_ptr<Command> make_ellipse_command(bool arc) { return std::make_unique<EllipseCommand>(arc); }

}  // namespace engine::cmd
