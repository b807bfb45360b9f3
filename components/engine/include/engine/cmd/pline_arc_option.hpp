#pragma once
// The arc options of polyline drawing (Angle, CEnter, Direction, Radius, Second pt) and the Length
// option: a small machine that collects the values of one segment from the last vertex.
#include <optional>
#include <variant>

#include "engine/command.hpp"
#include "engine/prompt.hpp"
#include "geom/arc.hpp"

namespace engine::cmd {

// The segment an option finishes: its end point and the bulge of the segment from the last vertex.
struct BulgeSegment {
  geom::Vec2 end;
  double bulge = 0.0;
};

namespace arc {
// The arc with one end at s as the segment from s to its other end; none when neither end is at s.
std::optional<BulgeSegment> bulge_segment(const geom::Arc& a, geom::Vec2 s);
}  // namespace arc

class ArcOption {
 public:
  enum class Step : std::uint8_t {
    IncludedAngle,
    AngleEnd,
    AngleCenter,
    AngleRadius,
    ChordDirection,
    ArcCenter,
    CenterEnd,
    CenterAngle,
    CenterChord,
    TangentDirection,
    DirectionEnd,
    ArcRadius,
    RadiusEnd,
    RadiusAngle,
    SecondPoint,
    ThirdPoint,
    LineLength
  };
  struct Cancel {};
  // Continue (the option itself changed), a finished segment, or cancel.
  using Outcome = std::variant<std::monostate, BulgeSegment, Cancel>;

  explicit ArcOption(Step step) : step_(step) {}
  Step step() const { return step_; }

  // The prompt of the pending step; `last` is the last vertex, `tangent` the unit direction there.
  Prompt prompt(const Session& session, geom::Vec2 last, geom::Vec2 tangent) const;
  CmdResult<Outcome> input(const Session& session, const PromptInput& in, geom::Vec2 last, geom::Vec2 tangent);
  // The segment a point would finish from the pending step; none at steps that take no point.
  std::optional<BulgeSegment> segment(geom::Vec2 p, geom::Vec2 last, geom::Vec2 tangent) const;

 private:
  CmdResult<Outcome> distance_value(double v, geom::Vec2 last, geom::Vec2 tangent);
  CmdResult<Outcome> angle_value(double a, geom::Vec2 last);
  CmdResult<Outcome> chord_direction(double beta, geom::Vec2 last) const;
  double default_chord_direction(geom::Vec2 tangent) const;

  Step step_;
  geom::Vec2 point_;       // the center or the second point
  geom::Vec2 direction_;   // unit start tangent
  double angle_ = 0.0;     // included angle, counter-clockwise positive
  double radius_ = 0.0;
};

}  // namespace engine::cmd
