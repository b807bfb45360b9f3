// CIRCLE: by center and radius or diameter, by two points of a diameter, or through three points.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/cmd/tangent_circles.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/circle.hpp"

namespace engine::cmd {

namespace {

enum class CircleMode : std::uint8_t { CenterRadius, TwoPoint, ThreePoint };

doc::Circle circle_of(geom::Vec2 c, double r) { return doc::Circle{geom::Vec3::from_xy(c), r}; }

double circlerad(const Session& s) {
  const OpenDocument* d = s.current();
  return d ? d->drawing->header.real_or("CIRCLERAD", 0.0) : 0.0;
}

class CircleCommand : public Command {
 public:
  explicit CircleCommand(CircleMode mode = CircleMode::CenterRadius, bool diameter = false)
      : mode_(mode), diameter_(diameter) {}
  std::string_view name() const override { return "CIRCLE"; }

  Prompt prompt(const Session& s) const override {
    if (tangent_) return tangent_->prompt(s);
    const std::size_t n = points_.size();
    Prompt p;
    switch (mode_) {
      case CircleMode::ThreePoint: {
        static constexpr const char* kAsk[] = {"Specify first point on circle", "Specify second point on circle",
                                               "Specify third point on circle"};
        p = Prompt::make(n < 3 ? kAsk[n] : "", {}, true, false, false);
        break;
      }
      case CircleMode::TwoPoint:
        p = Prompt::make(n == 0 ? "Specify first end point of circle's diameter"
                                : "Specify second end point of circle's diameter",
                         {}, true, false, false);
        break;
      case CircleMode::CenterRadius:
        if (n == 0) return Prompt::make("Specify center point for circle", {"3P", "2P", "Ttr (tan tan radius)"}, true,
                                        false, false);
        if (diameter_) {
          p = Prompt::make("Specify diameter of circle", {}, true, true, false);
        } else {
          p = Prompt::make("Specify radius of circle", {"Diameter"}, true, true, false);
          if (const double r = circlerad(s); r > 0.0) p.default_value = fmt::format("{:.4f}", r);
        }
        break;
    }
    if (n > 0) p.base_point = points_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (tangent_) return tangent_->input(s, in);
    if (auto* pt = std::get_if<input::Point>(&in)) return take_point(s, pt->p);
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      if (k->text == "3P") {
        mode_ = CircleMode::ThreePoint;
      } else if (k->text == "2P") {
        mode_ = CircleMode::TwoPoint;
      } else if (k->text == "Diameter") {
        diameter_ = true;
      } else if (k->text.starts_with("Ttr") && mode_ == CircleMode::CenterRadius && points_.empty()) {
        tangent_ = make_tangent_circle_command(false);
      } else {
        return std::unexpected(CommandError::message("Point or option keyword required."));
      }
      return Step::Continue;
    }
    if (auto* t = std::get_if<input::Text>(&in)) {
      if (mode_ != CircleMode::CenterRadius) return std::unexpected(CommandError::message("Invalid point."));
      if (points_.empty()) return std::unexpected(CommandError::message("Point or option keyword required."));
      auto v = units::parse_distance(t->text);
      if (!v || !std::isfinite(*v))
        return std::unexpected(CommandError::message("Requires numeric distance or second point."));
      const double r = diameter_ ? *v / 2.0 : *v;
      if (!(r > 0.0)) return std::unexpected(CommandError::message("Value must be positive and nonzero."));
      return finish(s, points_.front(), r);
    }
    if (std::holds_alternative<input::Enter>(in)) {
      if (mode_ != CircleMode::CenterRadius || points_.size() != 1) return Step::Cancelled;
      if (!s.current()) return std::unexpected(CommandError::no_document());
      if (const double r = circlerad(s); r > 0.0) return finish(s, points_.front(), r);
      return Step::Continue;
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    if (tangent_) return tangent_->preview(s, x, y);
    const geom::Vec2 at{x, y};
    if (points_.empty()) return {};
    if (mode_ == CircleMode::CenterRadius) {
      const geom::Vec2 c = points_.front();
      const double r = (at - c).length() * (diameter_ ? 0.5 : 1.0);
      return {circle_of(c, r), doc::Line{geom::Vec3::from_xy(c), geom::Vec3::from_xy(at)}};
    }
    if (mode_ == CircleMode::ThreePoint && points_.size() == 2) {
      if (auto c = geom::Circle::through_points(points_[0], points_[1], at)) return {circle_of(c->center, c->radius)};
      return {};
    }
    if (points_.size() == 1)
      return {circle_of(geom::Vec2::midpoint(points_[0], at), (at - points_[0]).length() / 2.0)};
    return {};
  }

 private:
  StepResult finish(Session& s, geom::Vec2 c, double r) {
    // A radius that overflows (points far apart near the limits of the number range) draws nothing.
    if (!std::isfinite(r) || !c.is_finite())
      return std::unexpected(CommandError::message("Value must be positive and nonzero."));
    if (auto added = add_circle(s, c, r); !added) return std::unexpected(added.error());
    return Step::Done;
  }

  StepResult take_point(Session& s, geom::Vec2 p) {
    if (mode_ == CircleMode::CenterRadius && !points_.empty()) {
      const geom::Vec2 c = points_.front();
      const double d = (p - c).length();
      if (d <= 1e-12) return std::unexpected(CommandError::message("Value must be positive and nonzero."));
      if (!std::isfinite(d)) return std::unexpected(CommandError::message("Value must be positive and nonzero."));
      points_.push_back(p);
      return finish(s, c, diameter_ ? d / 2.0 : d);
    }
    if (mode_ == CircleMode::TwoPoint && points_.size() == 1) {
      const double d = (p - points_[0]).length();
      if (!std::isfinite(d)) return std::unexpected(CommandError::message("Invalid point."));
      points_.push_back(p);
      return finish(s, geom::Vec2::midpoint(points_[0], p), d / 2.0);
    }
    if (mode_ == CircleMode::ThreePoint && points_.size() == 2) {
      auto c = geom::Circle::through_points(points_[0], points_[1], p);
      if (!c || !std::isfinite(c->radius))
        return std::unexpected(CommandError::message("The three points are collinear; specify another third point."));
      points_.push_back(p);
      return finish(s, c->center, c->radius);
    }
    points_.push_back(p);
    return Step::Continue;
  }

  CircleMode mode_ = CircleMode::CenterRadius;
  bool diameter_ = false;
  std::vector<geom::Vec2> points_;
  // After the Ttr option every step goes to the tangent circle.
  std::unique_ptr<Command> tangent_;
};

}  // namespace

std::unique_ptr<Command> make_circle_command() { return std::make_unique<CircleCommand>(); }
std::unique_ptr<Command> make_circle_variant_command(char form) {
  if (form == 'd') return std::make_unique<CircleCommand>(CircleMode::CenterRadius, true);
  return std::make_unique<CircleCommand>(form == '2' ? CircleMode::TwoPoint : CircleMode::ThreePoint);
}

CmdResult<nlohmann::ordered_json> circle_variant_op(Session& session, const nlohmann::ordered_json& args) {
  constexpr std::string_view kForms = "give {center, diameter}, {p1, p2} or {p1, p2, p3}";
  auto bad = [](std::string_view m) { return CommandError::invalid_params("circle", m); };
  if (!args.is_object() || args.empty()) return std::unexpected(bad(kForms));
  geom::Vec2 center;
  double radius = 0.0;
  auto c = ops::arg_point(args, "center");
  if (c && args.contains("diameter") && args["diameter"].is_number()) {
    center = *c;
    radius = std::fabs(args["diameter"].get<double>()) / 2.0;
  } else {
    auto p1 = ops::arg_point(args, "p1"), p2 = ops::arg_point(args, "p2");
    if (!p1 || !p2) return std::unexpected(bad(kForms));
    if (auto p3 = ops::arg_point(args, "p3")) {
      auto circle = geom::Circle::through_points(*p1, *p2, *p3);
      if (!circle) return std::unexpected(bad("points are collinear"));
      center = circle->center;
      radius = circle->radius;
    } else {
      center = geom::Vec2::midpoint(*p1, *p2);
      radius = (*p2 - *p1).length() / 2.0;
    }
  }
  if (!(radius > 1e-12) || !std::isfinite(radius) || !center.is_finite()) return std::unexpected(bad("radius must be positive"));
  auto h = add_with_current_props(session, circle_of(center, radius));
  if (!h) return std::unexpected(h.error());
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("CIRCLERAD", radius);
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
