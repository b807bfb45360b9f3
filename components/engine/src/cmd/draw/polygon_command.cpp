// POLYGON at the command line: a regular polygon about a center or standing on an edge.
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

enum class PolygonStep : std::uint8_t { Sides, CenterOrEdge, Kind, Radius, EdgeFirst, EdgeSecond };

class PolygonCommand : public Command {
 public:
  std::string_view name() const override { return "POLYGON"; }

  Prompt prompt(const Session& s) const override {
    switch (step_) {
      case PolygonStep::Sides: {
        Prompt p = Prompt::make("Enter number of sides", {}, false, true, false);
        p.default_value = std::to_string(default_sides(s));
        return p;
      }
      case PolygonStep::CenterOrEdge:
        return Prompt::make("Specify center of polygon", {"Edge"}, true, false, false);
      case PolygonStep::Kind: {
        Prompt p = Prompt::make("Enter an option", {"Inscribed in circle", "Circumscribed about circle"}, false,
                                false, false);
        p.default_value = std::string(inscribed_ ? "I" : "C");
        return p;
      }
      case PolygonStep::Radius: {
        Prompt p = Prompt::make("Specify radius of circle", {}, true, true, false);
        p.base_point = center_;
        return p;
      }
      case PolygonStep::EdgeFirst:
        return Prompt::make("Specify first endpoint of edge", {}, true, false, false);
      case PolygonStep::EdgeSecond: {
        Prompt p = Prompt::make("Specify second endpoint of edge", {}, true, false, false);
        p.base_point = center_;
        return p;
      }
    }
    return {};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    const bool enter = std::holds_alternative<input::Enter>(in);
    const auto* pt = std::get_if<input::Point>(&in);
    const auto* text = std::get_if<input::Text>(&in);
    const auto* kw = std::get_if<input::Keyword>(&in);
    switch (step_) {
      case PolygonStep::Sides: {
        if (enter) {
          sides_ = default_sides(s);
        } else {
          char* end = nullptr;
          const std::string t = text ? text->text : std::string();
          const long n = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
          if (!text || *end != '\0' || n < 3 || n > 1024)
            return std::unexpected(CommandError::message("Requires an integer between 3 and 1024."));
          sides_ = static_cast<int>(n);
        }
        step_ = PolygonStep::CenterOrEdge;
        return Step::Continue;
      }
      case PolygonStep::CenterOrEdge:
        if (pt) {
          center_ = pt->p;
          step_ = PolygonStep::Kind;
        } else if (kw && kw->text == "Edge") {
          step_ = PolygonStep::EdgeFirst;
        } else if (enter) {
          return Step::Cancelled;
        } else {
          return std::unexpected(CommandError::message("Point or option keyword required."));
        }
        return Step::Continue;
      case PolygonStep::Kind:
        if (kw) inscribed_ = kw->text == "Inscribed in circle";
        else if (!enter) return std::unexpected(CommandError::message("Invalid option keyword."));
        step_ = PolygonStep::Radius;
        return Step::Continue;
      case PolygonStep::Radius: {
        double r = 0.0, angle = 0.0;
        if (pt) {
          r = (pt->p - center_).length();
          angle = std::atan2(pt->p.y - center_.y, pt->p.x - center_.x);
        } else if (text) {
          auto v = units::parse_distance(text->text);
          if (!v) return std::unexpected(CommandError::message("Requires numeric distance or second point."));
          r = *v;
          angle = inscribed_ ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
        } else {
          return std::unexpected(CommandError::message("Requires numeric distance or second point."));
        }
        if (!(r > 1e-12) || !std::isfinite(r))
          return std::unexpected(CommandError::message("Value must be positive and nonzero."));
        const double half = std::numbers::pi / sides_;
        const double corner_radius = inscribed_ ? r : r / std::cos(half);
        const double first = inscribed_ ? angle : angle + half;
        return finish(s, polygon_around(center_, corner_radius, first, sides_));
      }
      case PolygonStep::EdgeFirst:
        if (!pt) return std::unexpected(CommandError::message("Invalid point."));
        center_ = pt->p;
        step_ = PolygonStep::EdgeSecond;
        return Step::Continue;
      case PolygonStep::EdgeSecond: {
        if (!pt) return std::unexpected(CommandError::message("Invalid point."));
        const double len = (pt->p - center_).length();
        if (!(len > 1e-12) || !std::isfinite(len))
          return std::unexpected(CommandError::message("Value must be positive and nonzero."));
        return finish(s, polygon_from_edge(center_, pt->p, sides_));
      }
    }
    return Step::Continue;
  }

 private:
  static int default_sides(const Session& s) {
    const OpenDocument* d = s.current();
    const std::int64_t n = d ? d->drawing->header.int_or("POLYSIDES", 4) : 4;
    return n >= 3 && n <= 1024 ? static_cast<int>(n) : 4;
  }

  StepResult finish(Session& s, const std::vector<geom::Vec2>& corners) {
    for (auto c : corners)
      if (!c.is_finite()) return std::unexpected(CommandError::message("Value must be positive and nonzero."));
    auto h = add_with_current_props(s, closed_polyline(corners));
    if (!h) return std::unexpected(h.error());
    if (auto d = s.active_document_mut()) (*d)->header.set("POLYSIDES", static_cast<std::int64_t>(sides_));
    return Step::Done;
  }

  PolygonStep step_ = PolygonStep::Sides;
  int sides_ = 4;
  bool inscribed_ = true;
  geom::Vec2 center_;
};

}  // namespace

std::unique_ptr<Command> make_polygon_command() { return std::make_unique<PolygonCommand>(); }

}  // namespace engine::cmd
