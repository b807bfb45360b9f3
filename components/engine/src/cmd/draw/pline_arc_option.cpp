// The arc options of polyline drawing: each step, what it asks and what it makes of the answer.
#include "engine/cmd/pline_arc_option.hpp"

#include <cmath>

#include "engine/cmd/arc_constructions.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

namespace arc {

std::optional<BulgeSegment> bulge_segment(const geom::Arc& a, geom::Vec2 s) {
  double sweep = a.end - a.start;
  sweep = std::isfinite(sweep) ? geom::normalize_angle(sweep) : 0.0;
  if (sweep <= 1e-9) sweep = geom::kTwoPi;
  if (sweep >= 6.283185306179586) return std::nullopt;
  const double tol = std::max(a.radius, 1.0) * 1e-6;
  if (!std::isfinite(tol)) return std::nullopt;
  const geom::Vec2 start = geom::Arc::start_point(a), end = geom::Arc::end_point(a);
  if ((start - s).length() <= tol) return BulgeSegment{end, std::tan(sweep / 4)};
  if ((end - s).length() <= tol) return BulgeSegment{start, -std::tan(sweep / 4)};
  return std::nullopt;
}

}  // namespace arc

namespace {

using S = ArcOption::Step;
using geom::Vec2;

CommandError msg(const char* text) { return CommandError::message(text); }
constexpr const char* kInvalidArc = "Invalid arc for these values.";
constexpr const char* kPointOrOption = "Point or option keyword required.";

double angle_of(Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }

bool is_included_angle_step(S s) { return s == S::IncludedAngle || s == S::CenterAngle || s == S::RadiusAngle; }
bool is_distance_step(S s) {
  return s == S::AngleRadius || s == S::ArcRadius || s == S::CenterChord || s == S::LineLength;
}

const char* distance_message(S s) {
  switch (s) {
    case S::AngleRadius: return "Requires a positive radius.";
    case S::ArcRadius: return "Requires a nonzero radius.";
    case S::CenterChord: return "Requires a distance.";
    default: return "Requires a positive length.";
  }
}

CmdResult<ArcOption::Outcome> finished(const std::optional<geom::Arc>& a, Vec2 last) {
  if (!a) return std::unexpected(msg(kInvalidArc));
  auto seg = arc::bulge_segment(*a, last);
  if (!seg) return std::unexpected(msg(kInvalidArc));
  return ArcOption::Outcome{*seg};
}

}  // namespace

Prompt ArcOption::prompt(const Session& session, Vec2 last, Vec2 tangent) const {
  Prompt p;
  switch (step_) {
    case S::IncludedAngle:
    case S::CenterAngle:
    case S::RadiusAngle: return Prompt::make("Specify included angle", {}, false, true, false);
    case S::AngleEnd: p = Prompt::make("Specify endpoint of arc", {"CEnter", "Radius"}, true, false, false); break;
    case S::CenterEnd: p = Prompt::make("Specify endpoint of arc", {"Angle", "Length"}, true, false, false); break;
    case S::RadiusEnd: p = Prompt::make("Specify endpoint of arc", {"Angle"}, true, false, false); break;
    case S::AngleCenter:
    case S::ArcCenter: p = Prompt::make("Specify center point of arc", {}, true, false, false); break;
    case S::AngleRadius:
    case S::ArcRadius: p = Prompt::make("Specify radius of arc", {}, true, true, false); break;
    case S::ChordDirection: {
      p = Prompt::make("Specify direction of chord for arc", {}, true, true, false);
      const AngleSettings a = session.angle_settings();
      const OpenDocument* d = session.current();
      const std::int64_t auprec = d ? d->drawing->header.int_or("AUPREC", 0) : 0;
      double shown = default_chord_direction(tangent) - a.angbase;
      if (a.clockwise) shown = -shown;
      p.default_value = units::format_angle(shown, a.aunits, auprec);
      break;
    }
    case S::CenterChord: p = Prompt::make("Specify length of chord", {}, true, true, false); break;
    case S::TangentDirection:
      p = Prompt::make("Specify the tangent direction for the start point of arc", {}, true, true, false);
      break;
    case S::DirectionEnd: p = Prompt::make("Specify endpoint of the arc", {}, true, false, false); break;
    case S::SecondPoint: p = Prompt::make("Specify second point on arc", {}, true, false, false); break;
    case S::ThirdPoint: p = Prompt::make("Specify end point of arc", {}, true, false, false); break;
    case S::LineLength: p = Prompt::make("Specify length of line", {}, true, true, false); break;
  }
  p.base_point = last;
  return p;
}

double ArcOption::default_chord_direction(Vec2 tangent) const { return angle_ / 2 + angle_of(tangent); }

CmdResult<ArcOption::Outcome> ArcOption::chord_direction(double beta, Vec2 last) const {
  const double chord = 2 * radius_ * std::sin(std::fabs(angle_) / 2);
  return finished(arc::start_end_angle(last, last + Vec2{std::cos(beta), std::sin(beta)} * chord, angle_), last);
}

CmdResult<ArcOption::Outcome> ArcOption::distance_value(double v, Vec2 last, Vec2 tangent) {
  const bool finite = std::isfinite(v);
  switch (step_) {
    case S::AngleRadius:
      if (!finite || !(v > 1e-12)) break;
      radius_ = v;
      step_ = S::ChordDirection;
      return Outcome{};
    case S::ArcRadius:
      if (!finite || !(std::fabs(v) > 1e-12)) break;
      radius_ = v;
      step_ = S::RadiusEnd;
      return Outcome{};
    case S::CenterChord:
      if (!finite) break;
      return finished(arc::start_center_chord(last, point_, v), last);
    default:
      if (!finite || !(v > 1e-12)) break;
      return Outcome{BulgeSegment{last + tangent * v, 0.0}};
  }
  return std::unexpected(msg(distance_message(step_)));
}

CmdResult<ArcOption::Outcome> ArcOption::angle_value(double a, Vec2 last) {
  if (!(std::fabs(a) >= 1e-9) || std::fabs(a) >= 6.283185306179586)
    return std::unexpected(msg("The included angle must be between 0 and 360 degrees."));
  if (step_ == S::CenterAngle) return finished(arc::start_center_angle(last, point_, a), last);
  angle_ = a;
  step_ = step_ == S::IncludedAngle ? S::AngleEnd : S::ChordDirection;
  return Outcome{};
}

CmdResult<ArcOption::Outcome> ArcOption::input(const Session& session, const PromptInput& in, Vec2 last,
                                               Vec2 tangent) {
  const bool enter = std::holds_alternative<input::Enter>(in);
  if (enter && step_ != S::ChordDirection) return Outcome{Cancel{}};
  const auto* point = std::get_if<input::Point>(&in);
  const auto* text = std::get_if<input::Text>(&in);
  const auto* keyword = std::get_if<input::Keyword>(&in);

  if (is_included_angle_step(step_)) {
    if (point) return std::unexpected(msg(kInvalidArc));
    if (!text) return std::unexpected(msg(kPointOrOption));
    auto a = units::parse_angle(text->text, session.angle_settings().aunits);
    if (!a || !std::isfinite(a->radians)) return std::unexpected(msg("Requires an angle."));
    return angle_value(session.angle_settings().clockwise ? -a->radians : a->radians, last);
  }
  if (is_distance_step(step_)) {
    if (point) return distance_value((point->p - last).length(), last, tangent);
    std::optional<double> v;
    if (text) v = units::parse_distance(text->text);
    if (!v) return std::unexpected(msg(distance_message(step_)));
    return distance_value(*v, last, tangent);
  }
  if (step_ == S::ChordDirection || step_ == S::TangentDirection) {
    std::optional<double> beta;
    if (point) {
      const double len = (point->p - last).length();
      if (len <= (step_ == S::ChordDirection ? 1e-12 : 1e-9)) return std::unexpected(msg("Requires a direction."));
      beta = angle_of(point->p - last);
    } else if (text) {
      beta = units::parse_angle_input(session.angle_settings(), text->text);
      if (!beta || !std::isfinite(*beta)) return std::unexpected(msg("Requires an angle."));
    } else if (enter) {
      beta = default_chord_direction(tangent);
    } else {
      return std::unexpected(msg("Requires a direction."));
    }
    if (step_ == S::ChordDirection) return chord_direction(*beta, last);
    direction_ = {std::cos(*beta), std::sin(*beta)};
    step_ = S::DirectionEnd;
    return Outcome{};
  }
  if (step_ == S::ArcCenter || step_ == S::SecondPoint) {
    if (!point) return std::unexpected(msg(kPointOrOption));
    if ((point->p - last).length() <= 1e-12) return std::unexpected(msg(kInvalidArc));
    point_ = point->p;
    step_ = step_ == S::ArcCenter ? S::CenterEnd : S::ThirdPoint;
    return Outcome{};
  }
  // The steps that finish the segment at a point, and their own options.
  if (point) {
    auto seg = segment(point->p, last, tangent);
    if (!seg) return std::unexpected(msg(kInvalidArc));
    return Outcome{*seg};
  }
  if (keyword) {
    static constexpr struct {
      S from;
      const char* word;
      S to;
    } kMoves[] = {{S::AngleEnd, "CEnter", S::AngleCenter},
                  {S::AngleEnd, "Radius", S::AngleRadius},
                  {S::CenterEnd, "Angle", S::CenterAngle},
                  {S::CenterEnd, "Length", S::CenterChord},
                  {S::RadiusEnd, "Angle", S::RadiusAngle}};
    for (const auto& m : kMoves)
      if (m.from == step_ && keyword->text == m.word) {
        step_ = m.to;
        return Outcome{};
      }
  }
  return std::unexpected(msg(kPointOrOption));
}

std::optional<BulgeSegment> ArcOption::segment(Vec2 p, Vec2 last, Vec2 tangent) const {
  std::optional<geom::Arc> a;
  switch (step_) {
    case S::AngleEnd: a = arc::start_end_angle(last, p, angle_); break;
    case S::AngleCenter: a = arc::start_center_angle(last, p, angle_); break;
    case S::ChordDirection: {
      auto r = chord_direction(angle_of(p - last), last);
      if (r && std::holds_alternative<BulgeSegment>(*r)) return std::get<BulgeSegment>(*r);
      return std::nullopt;
    }
    case S::CenterEnd:
      if ((p - point_).length() <= 1e-12 || (last - point_).length() <= 1e-12) return std::nullopt;
      a = geom::Arc{point_, (last - point_).length(), angle_of(last - point_), angle_of(p - point_)};
      break;
    case S::DirectionEnd: a = arc::start_end_direction(last, p, direction_); break;
    case S::RadiusEnd: a = arc::start_end_radius(last, p, radius_); break;
    case S::ThirdPoint: a = geom::Arc::through_points(last, point_, p); break;
    case S::LineLength: return BulgeSegment{last + tangent * (p - last).length(), 0.0};
    default: return std::nullopt;
  }
  if (!a) return std::nullopt;
  return arc::bulge_segment(*a, last);
}

}  // namespace engine::cmd
