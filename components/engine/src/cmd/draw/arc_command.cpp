// ARC at the command line: through three points, or from a start, center and end in either order.
#include <cmath>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/session.hpp"
#include "geom/arc.hpp"

namespace engine::cmd {

namespace {

// What the three picks are, in the order they are asked for.
enum class ArcOrder : std::uint8_t { ThreePoints, StartEndCenter, StartCenterEnd, CenterStartEnd };

std::optional<geom::Arc> arc_of(ArcOrder order, const std::vector<geom::Vec2>& p) {
  switch (order) {
    case ArcOrder::ThreePoints:
      return geom::Arc::through_points(p[0], p[1], p[2]);
    case ArcOrder::StartEndCenter:
      return geom::Arc::from_center_start_end(p[0], p[2], p[1]);
    case ArcOrder::StartCenterEnd:
      return geom::Arc::from_center_start_end(p[0], p[1], p[2]);
    case ArcOrder::CenterStartEnd:
      return geom::Arc::from_center_start_end(p[1], p[0], p[2]);
  }
  return std::nullopt;
}

bool usable(const std::optional<geom::Arc>& a) {
  return a && a->center.is_finite() && std::isfinite(a->radius) && a->radius > 1e-9 && std::isfinite(a->start) &&
         std::isfinite(a->end);
}

doc::Arc to_entity(const geom::Arc& a) { return doc::Arc{geom::Vec3::from_xy(a.center), a.radius, a.start, a.end}; }

class ArcCommand : public Command {
 public:
  std::string_view name() const override { return "ARC"; }

  Prompt prompt(const Session&) const override {
    static constexpr const char* kAsk[4][3] = {
        {"Specify start point of arc", "Specify second point of arc", "Specify end point of arc"},
        {"Specify start point of arc", "Specify end point of arc", "Specify center point of arc"},
        {"Specify start point of arc", "Specify center point of arc", "Specify end point of arc"},
        {"Specify center point of arc", "Specify start point of arc",
         "Specify end point of arc (hold Ctrl to switch direction)"}};
    const std::size_t k = points_.size();
    std::vector<std::string> kws;
    if (order_ == ArcOrder::ThreePoints && k == 0) kws = {"Center"};
    if (order_ == ArcOrder::ThreePoints && k == 1) kws = {"Center", "End"};
    Prompt p = Prompt::make(k < 3 ? kAsk[static_cast<int>(order_)][k] : "", std::move(kws), k < 3, false, false);
    if (k > 0) p.base_point = points_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (auto* pt = std::get_if<input::Point>(&in)) {
      if (!points_.empty() && (pt->p - points_.back()).length() <= 1e-12)
        return std::unexpected(CommandError::message("Invalid point."));
      if (points_.size() < 2) {
        points_.push_back(pt->p);
        return Step::Continue;
      }
      std::vector<geom::Vec2> all = points_;
      all.push_back(pt->p);
      auto a = arc_of(order_, all);
      if (!usable(a)) return std::unexpected(CommandError::message("Invalid arc for these values."));
      auto h = add_with_current_props(s, to_entity(*a));
      if (!h) return std::unexpected(h.error());
      return Step::Done;
    }
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      if (order_ == ArcOrder::ThreePoints && k->text == "Center")
        order_ = points_.empty() ? ArcOrder::CenterStartEnd : ArcOrder::StartCenterEnd;
      else if (order_ == ArcOrder::ThreePoints && k->text == "End" && points_.size() == 1)
        order_ = ArcOrder::StartEndCenter;
      else
        return std::unexpected(CommandError::message("Point or option keyword required."));
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    return std::unexpected(CommandError::message("Point or option keyword required."));
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (points_.size() != 2) return {};
    std::vector<geom::Vec2> all = points_;
    all.push_back({x, y});
    auto a = arc_of(order_, all);
    if (!usable(a)) return {};
    return {to_entity(*a)};
  }

 private:
  ArcOrder order_ = ArcOrder::ThreePoints;
  std::vector<geom::Vec2> points_;
};

}  // namespace

std::unique_ptr<Command> make_arc_command() { return std::make_unique<ArcCommand>(); }

}  // namespace engine::cmd
