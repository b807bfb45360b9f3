// RECTANG at the command line: two corners or a centre and a corner, with its size, corner and rotation options.
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

namespace {

enum class Phase : std::uint8_t {
  Main,
  Chamfer1,
  Chamfer2,
  Fillet,
  Width,
  Elevation,
  Thickness,
  Area,
  AreaBasis,
  AreaLength,
  AreaWidth,
  DimLength,
  DimWidth,
  Rotation,
  PickFirst,
  PickSecond
};

class RectangCommand : public Command {
 public:
  std::string_view name() const override { return "RECTANG"; }

  StepResult start(Session& s) override {
    const RectangSettings& kept = s.rectang_settings;
    shape_.chamfer1 = kept.chamfer1;
    shape_.chamfer2 = kept.chamfer2;
    shape_.fillet = kept.fillet;
    shape_.width = kept.width;
    shape_.elevation = kept.elevation;
    shape_.rotation = kept.rotation;
    thickness_ = kept.thickness;
    const OpenDocument* d = s.current();
    const std::int64_t lunits = d ? d->drawing->header.int_or("LUNITS", 2) : 2;
    const std::int64_t luprec = d ? d->drawing->header.int_or("LUPREC", 4) : 4;
    auto dist = [&](double v) { return units::format_distance(v, lunits, luprec); };
    std::vector<std::string> items;
    if (shape_.chamfer1 > 0.0 || shape_.chamfer2 > 0.0)
      items.push_back(fmt::format("Chamfer={} x {}", dist(shape_.chamfer1), dist(shape_.chamfer2)));
    if (shape_.fillet > 0.0) items.push_back("Fillet=" + dist(shape_.fillet));
    if (shape_.elevation != 0.0) items.push_back("Elevation=" + dist(shape_.elevation));
    if (thickness_ != 0.0) items.push_back("Thickness=" + dist(thickness_));
    if (shape_.width > 0.0) items.push_back("Width=" + dist(shape_.width));
    if (auto r = format_rotation_degrees(shape_.rotation); r != "0.00") items.push_back("Rotation=" + r);
    if (!items.empty()) s.print_owned("Current rectangle modes:  " + fmt::format("{}", fmt::join(items, "  ")));
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    auto number = [](const char* msg, double def) {
      Prompt p = Prompt::make(msg, {}, false, true, false);
      p.default_value = fmt::format("{:.4f}", def);
      return p;
    };
    switch (phase_) {
      case Phase::Main:
        if (!first_)
          return Prompt::make(centre_ ? "Specify center point for rectangle" : "Specify first corner point",
                              {"Chamfer", "CEnter", "Elevation", "Fillet", "Thickness", "Width"}, true, false, false);
        {
          Prompt p = Prompt::make("Specify other corner point", {"Area", "Dimensions", "Rotation"}, true, false, false);
          p.base_point = first_;
          p.corner_band = 1;
          return p;
        }
      case Phase::Chamfer1: return number("Specify first chamfer distance for rectangles", shape_.chamfer1);
      case Phase::Chamfer2: return number("Specify second chamfer distance for rectangles", shape_.chamfer2);
      case Phase::Fillet: return number("Specify fillet radius for rectangles", shape_.fillet);
      case Phase::Width: return number("Specify line width for rectangles", shape_.width);
      case Phase::Elevation: return number("Specify the elevation for rectangles", shape_.elevation);
      case Phase::Thickness: return number("Specify thickness for rectangles", thickness_);
      case Phase::Area: return number("Enter area of rectangle in current units", area_ > 0.0 ? area_ : 100.0);
      case Phase::AreaBasis: {
        Prompt p = Prompt::make("Calculate rectangle dimensions based on", {"Length", "Width"}, false, false, true);
        p.default_value = std::string("Length");
        return p;
      }
      case Phase::AreaLength: return number("Enter rectangle length", 10.0);
      case Phase::AreaWidth: return number("Enter rectangle width", 10.0);
      case Phase::DimLength: return number("Specify length for rectangles", dims_ ? dims_->x : 10.0);
      case Phase::DimWidth: return number("Specify width for rectangles", dims_ ? dims_->y : 10.0);
      case Phase::Rotation: {
        Prompt p = Prompt::make("Specify rotation angle", {"Pick points"}, true, true, false);
        p.base_point = first_;
        p.default_value = format_rotation_degrees(shape_.rotation);
        return p;
      }
      case Phase::PickFirst: return Prompt::make("Specify first point", {}, true, false, false);
      case Phase::PickSecond: {
        Prompt p = Prompt::make("Specify second point", {}, true, false, false);
        p.base_point = pick_;
        return p;
      }
    }
    return {};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    auto r = step(s, in);
    // Options entered before a cancel are kept for the next RECTANG too.
    s.rectang_settings = {shape_.chamfer1, shape_.chamfer2, shape_.fillet, shape_.width,
                          shape_.elevation, thickness_,     shape_.rotation};
    return r;
  }

  StepResult step(Session& s, const PromptInput& in) {
    const Phase phase = phase_;
    phase_ = Phase::Main;
    if (phase == Phase::Main) return main_input(s, in);
    if (phase == Phase::PickFirst || phase == Phase::PickSecond) {
      const auto* p = std::get_if<input::Point>(&in);
      if (!p) return Step::Continue;
      if (phase == Phase::PickFirst) {
        pick_ = p->p;
        phase_ = Phase::PickSecond;
      } else {
        shape_.rotation = direction_angle(*pick_, p->p);
      }
      return Step::Continue;
    }
    if (phase == Phase::AreaBasis) {
      std::string word;
      if (auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
      if (auto* t = std::get_if<input::Text>(&in)) word = t->text;
      phase_ = !word.empty() && (word[0] == 'w' || word[0] == 'W') ? Phase::AreaWidth : Phase::AreaLength;
      return Step::Continue;
    }
    if (phase == Phase::Rotation) {
      if (auto* p = std::get_if<input::Point>(&in)) {
        shape_.rotation = direction_angle(*first_, p->p);
      } else if (std::holds_alternative<input::Keyword>(in)) {
        phase_ = Phase::PickFirst;
      } else if (auto* t = std::get_if<input::Text>(&in)) {
        auto a = units::parse_angle_input(s.angle_settings(), t->text);
        if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message("Requires a valid angle."));
        shape_.rotation = *a;
      }
      return Step::Continue;
    }
    std::optional<double> v;
    if (auto* t = std::get_if<input::Text>(&in)) {
      v = units::parse_distance(t->text);
      if (v && !std::isfinite(*v)) v.reset();
    } else if (std::holds_alternative<input::Enter>(in)) {
      v = current_value(phase);
    }
    if (!v) return std::unexpected(CommandError::message("Requires a number."));
    return number_input(s, phase, *v);
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (phase_ != Phase::Main || !first_) return {};
    const geom::Vec2 size = rectangle_size(*first_, {x, y}, shape_.rotation, dims_, centre_);
    if (!(std::fabs(size.x) > 1e-12 && std::fabs(size.y) > 1e-12) || !size.is_finite()) return {};
    return {rectangle_polyline(rectangle_base(*first_, size, shape_.rotation, centre_), size.x, size.y, shape_)};
  }

 private:
  double current_value(Phase phase) const {
    switch (phase) {
      case Phase::Chamfer1: return shape_.chamfer1;
      case Phase::Chamfer2: return shape_.chamfer2;
      case Phase::Fillet: return shape_.fillet;
      case Phase::Width: return shape_.width;
      case Phase::Elevation: return shape_.elevation;
      case Phase::Thickness: return thickness_;
      case Phase::Area: return area_ > 0.0 ? area_ : 100.0;
      case Phase::DimLength: return dims_ ? dims_->x : 10.0;
      case Phase::DimWidth: return dims_ ? dims_->y : 10.0;
      default: return 10.0;
    }
  }

  StepResult number_input(Session& s, Phase phase, double v) {
    switch (phase) {
      case Phase::Chamfer1:
        shape_.chamfer1 = shape_.chamfer2 = std::max(v, 0.0);
        phase_ = Phase::Chamfer2;
        break;
      case Phase::Chamfer2:
        shape_.chamfer2 = std::max(v, 0.0);
        shape_.fillet = 0.0;
        break;
      case Phase::Fillet:
        shape_.fillet = std::max(v, 0.0);
        shape_.chamfer1 = shape_.chamfer2 = 0.0;
        break;
      case Phase::Width: shape_.width = std::max(v, 0.0); break;
      case Phase::Elevation: shape_.elevation = v; break;
      case Phase::Thickness: thickness_ = v; break;
      case Phase::Area:
        if (v <= 0.0) return positive_again(phase);
        area_ = v;
        phase_ = Phase::AreaBasis;
        break;
      case Phase::AreaLength:
        if (v <= 0.0) return positive_again(phase);
        return create(s, {v, area_ / v});
      case Phase::AreaWidth:
        if (v <= 0.0) return positive_again(phase);
        return create(s, {area_ / v, v});
      case Phase::DimLength:
        dims_ = geom::Vec2{std::fabs(v), dims_ ? dims_->y : 10.0};
        phase_ = Phase::DimWidth;
        break;
      case Phase::DimWidth: dims_ = geom::Vec2{dims_ ? dims_->x : 10.0, std::fabs(v)}; break;
      default: break;
    }
    return Step::Continue;
  }

  StepResult positive_again(Phase phase) {
    phase_ = phase;
    return std::unexpected(CommandError::message("Value must be positive."));
  }

  StepResult main_input(Session& s, const PromptInput& in) {
    if (auto* p = std::get_if<input::Point>(&in)) {
      if (!first_) {
        first_ = p->p;
        return Step::Continue;
      }
      return create(s, rectangle_size(*first_, p->p, shape_.rotation, dims_, centre_));
    }
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      static const std::pair<const char*, Phase> kPhases[] = {
          {"Chamfer", Phase::Chamfer1}, {"Fillet", Phase::Fillet},       {"Width", Phase::Width},
          {"Elevation", Phase::Elevation}, {"Thickness", Phase::Thickness}, {"Area", Phase::Area},
          {"Dimensions", Phase::DimLength}, {"Rotation", Phase::Rotation}};
      if (k->text == "CEnter") centre_ = true;
      for (const auto& [word, phase] : kPhases)
        if (k->text == word) phase_ = phase;
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Cancelled;
    return Step::Continue;
  }

  StepResult create(Session& s, geom::Vec2 size) {
    if (!first_) return Step::Continue;
    if (!size.is_finite() || std::fabs(size.x) < 1e-12 || std::fabs(size.y) < 1e-12)
      return std::unexpected(CommandError::message("The rectangle has no area."));
    const geom::Vec2 base = rectangle_base(*first_, size, shape_.rotation, centre_);
    doc::LwPolyline outline = rectangle_polyline(base, size.x, size.y, shape_);
    for (const auto& v : outline.vertices)
      if (!v.p.is_finite()) return std::unexpected(CommandError::message("The rectangle has no area."));
    auto h = add_rectangle(s, std::move(outline), thickness_);
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  // The direction from a to b in [0, 2π); 0 when it is not finite.
  static double direction_angle(geom::Vec2 a, geom::Vec2 b) {
    const double t = std::atan2(b.y - a.y, b.x - a.x);
    return std::isfinite(t) ? geom::normalize_angle(t) : 0.0;
  }

  Phase phase_ = Phase::Main;
  std::optional<geom::Vec2> first_;
  std::optional<geom::Vec2> pick_;
  std::optional<geom::Vec2> dims_;
  RectangleShape shape_;
  double thickness_ = 0.0;
  double area_ = 0.0;
  bool centre_ = false;
};

}  // namespace

std::unique_ptr<Command> make_rectang_command() { return std::make_unique<RectangCommand>(); }

}  // namespace engine::cmd
