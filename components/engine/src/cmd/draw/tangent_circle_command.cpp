// The tangent circle at the command line: pick two objects and give a radius, or pick three objects.
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/cmd/tangent_circles.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

CommandError msg(const char* text) { return CommandError::message(text); }

class TangentCircleCommand : public Command {
 public:
  explicit TangentCircleCommand(bool three) : three_(three) {}
  std::string_view name() const override { return "CIRCLE"; }

  Prompt prompt(const Session& s) const override {
    const std::size_t n = picks_.size();
    if (three_) {
      static constexpr const char* kAsk[] = {"Specify first point on circle: _tan to",
                                             "Specify second point on circle: _tan to",
                                             "Specify third point on circle: _tan to"};
      return Prompt::make(n < 3 ? kAsk[n] : "", {}, true, false, false);
    }
    if (n == 0) return Prompt::make("Specify point on object for first tangent of circle", {}, true, false, false);
    if (n == 1) return Prompt::make("Specify point on object for second tangent of circle", {}, true, false, false);
    Prompt p = Prompt::make("Specify radius of circle", {}, true, true, false);
    const OpenDocument* d = s.current();
    if (const double r = d ? d->drawing->header.real_or("CIRCLERAD", 0.0) : 0.0; r > 0.0)
      p.default_value = fmt::format("{:.4f}", r);
    p.base_point = picks_.back().pick;
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (picks_.size() < needed()) return take_pick(s, in);
    return take_radius(s, in);
  }

 private:
  std::size_t needed() const { return three_ ? 3 : 2; }

  StepResult take_pick(Session& s, const PromptInput& in) {
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    const auto* pt = std::get_if<input::Point>(&in);
    if (!pt) return std::unexpected(msg("Select an object."));
    auto h = s.pick_under_cursor(pt->p);
    if (!h) return std::unexpected(msg("*Invalid selection*"));
    auto t = tangent::target_by_handle(s, *h, pt->p);
    if (!t) return std::unexpected(t.error());
    picks_.push_back({*t, pt->p});
    if (!three_ || picks_.size() < 3) return Step::Continue;
    auto sol = tangent::solve_ttt({picks_[0], picks_[1], picks_[2]});
    if (!sol) {
      picks_.clear();
      return std::unexpected(msg("Circle does not exist."));
    }
    auto added = add_with_current_props(s, doc::Circle{geom::Vec3::from_xy(sol->center), sol->radius});
    if (!added) {
      // Picked again from the start rather than left at an empty prompt.
      picks_.clear();
      return std::unexpected(added.error());
    }
    return Step::Done;
  }

  StepResult take_radius(Session& s, const PromptInput& in) {
    double r = 0.0;
    if (const auto* pt = std::get_if<input::Point>(&in)) {
      r = (pt->p - picks_.back().pick).length();
    } else if (const auto* t = std::get_if<input::Text>(&in)) {
      auto v = units::parse_distance(t->text);
      if (!v) return std::unexpected(msg("Requires numeric distance or second point."));
      r = *v;
    } else if (std::holds_alternative<input::Enter>(in)) {
      const OpenDocument* d = s.current();
      if (!d) return std::unexpected(CommandError::no_document());
      r = d->drawing->header.real_or("CIRCLERAD", 0.0);
    } else {
      return Step::Continue;
    }
    if (!(r > 0.0) || !std::isfinite(r)) return std::unexpected(msg("Value must be positive and nonzero."));
    auto sol = tangent::solve_ttr(picks_[0], picks_[1], r);
    if (!sol) {
      s.print("Circle does not exist.");
      return Step::Done;
    }
    auto added = add_circle(s, sol->center, r);
    if (!added) return std::unexpected(added.error());
    return Step::Done;
  }

  bool three_;
  std::vector<tangent::Picked> picks_;
};

}  // namespace

std::unique_ptr<Command> make_tangent_circle_command(bool three) {
  return std::make_unique<TangentCircleCommand>(three);
}

}  // namespace engine::cmd
