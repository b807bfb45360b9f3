// POINT, DONUT and RAY at the command line.
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

geom::Vec3 v3(geom::Vec2 p) { return geom::Vec3::from_xy(p); }

double header_real(const Session& s, std::string_view name, double def) {
  const OpenDocument* d = s.current();
  return d ? d->drawing->header.real_or(name, def) : def;
}

class PointCommand : public Command {
 public:
  explicit PointCommand(bool multiple) : multiple_(multiple) {}
  std::string_view name() const override { return "POINT"; }

  StepResult start(Session& s) override {
    const OpenDocument* d = s.current();
    const std::int64_t mode = d ? d->drawing->header.int_or("PDMODE", 0) : 0;
    s.print_owned(fmt::format("Current point modes:  PDMODE={}  PDSIZE={:.4f}", mode, header_real(s, "PDSIZE", 0.0)));
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override { return Prompt::make("Specify a point", {}, true, false, false); }

  StepResult input(Session& s, const PromptInput& in) override {
    if (auto* p = std::get_if<input::Point>(&in)) {
      auto h = add_with_current_props(s, doc::Point{v3(p->p)});
      if (!h) return std::unexpected(h.error());
      return multiple_ ? Step::Continue : Step::Done;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    return Step::Continue;
  }

 private:
  bool multiple_;
};

class DonutCommand : public Command {
 public:
  std::string_view name() const override { return "DONUT"; }

  Prompt prompt(const Session& s) const override {
    if (!inside_) {
      Prompt p = Prompt::make("Specify inside diameter of donut", {}, false, true, false);
      p.default_value = fmt::format("{:.4f}", header_real(s, "DONUTID", 0.5));
      return p;
    }
    if (!outside_) {
      Prompt p = Prompt::make("Specify outside diameter of donut", {}, false, true, false);
      p.default_value = fmt::format("{:.4f}", header_real(s, "DONUTOD", 1.0));
      return p;
    }
    return Prompt::make("Specify center of donut", {}, true, false, false);
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (!inside_ || !outside_) {
      std::optional<double>& slot = inside_ ? outside_ : inside_;
      if (auto* t = std::get_if<input::Text>(&in)) {
        auto v = units::parse_distance(t->text);
        if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a distance."));
        slot = std::fabs(*v);
      } else if (std::holds_alternative<input::Enter>(in)) {
        slot = inside_ ? header_real(s, "DONUTOD", 1.0) : header_real(s, "DONUTID", 0.5);
      }
      return Step::Continue;
    }
    if (auto* p = std::get_if<input::Point>(&in)) {
      auto h = add_with_current_props(s, donut_outline(p->p, *inside_, *outside_));
      if (!h) return std::unexpected(h.error());
      auto d = s.active_document_mut();
      if (!d) return std::unexpected(d.error());
      (*d)->header.set("DONUTID", *inside_);
      (*d)->header.set("DONUTOD", *outside_);
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (!inside_ || !outside_) return {};
    return {donut_outline({x, y}, *inside_, *outside_)};
  }

 private:
  std::optional<double> inside_;
  std::optional<double> outside_;
};

doc::Ray ray_towards(geom::Vec2 base, geom::Vec2 through) {
  const geom::Vec2 d = through - base;
  const double len = d.length();
  doc::Ray r;
  r.base = v3(base);
  r.dir = len > 1e-9 && std::isfinite(len) ? v3(d / len) : geom::Vec3{};
  return r;
}

class RayCommand : public Command {
 public:
  std::string_view name() const override { return "RAY"; }

  Prompt prompt(const Session&) const override {
    if (!start_) return Prompt::make("Specify start point", {}, true, false, false);
    Prompt p = Prompt::make("Specify through point", {}, true, false, false);
    p.base_point = start_;
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (auto* p = std::get_if<input::Point>(&in)) {
      if (!start_) {
        start_ = p->p;
        return Step::Continue;
      }
      doc::Ray r = ray_towards(*start_, p->p);
      if (r.dir == geom::Vec3{}) return Step::Continue;
      auto h = add_with_current_props(s, r);
      if (!h) return std::unexpected(h.error());
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (!start_ || (geom::Vec2{x, y} - *start_).length() <= 1e-12) return {};
    return {ray_towards(*start_, {x, y})};
  }

 private:
  std::optional<geom::Vec2> start_;
};

}  // namespace

std::unique_ptr<Command> make_point_command(bool multiple) { return std::make_unique<PointCommand>(multiple); }
std::unique_ptr<Command> make_donut_command() { return std::make_unique<DonutCommand>(); }
std::unique_ptr<Command> make_ray_command() { return std::make_unique<RayCommand>(); }

}  // namespace engine::cmd

namespace engine::cmd {

namespace {

// SOLID: the first solid from three or four corners, then one more for every further pair, chained on
// the last two corners as the solid operation chains them.
class SolidCommand : public Command {
 public:
  std::string_view name() const override { return "SOLID"; }

  Prompt prompt(const Session&) const override {
    static constexpr const char* kAsk[] = {"Specify first point", "Specify second point", "Specify third point"};
    Prompt p = corners_.size() < 3 ? Prompt::make(kAsk[corners_.size()], {}, true, false, false)
                                   : Prompt::make("Specify fourth point or <exit>", {}, true, false, false);
    if (!corners_.empty()) p.base_point = corners_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    const bool enter = std::holds_alternative<input::Enter>(in);
    const auto* pt = std::get_if<input::Point>(&in);
    if (corners_.size() < 3) {
      if (enter) return Step::Done;
      if (!pt) return std::unexpected(CommandError::message("Invalid point."));
      corners_.push_back(pt->p);
      return Step::Continue;
    }
    if (!pt && !enter) return std::unexpected(CommandError::message("Invalid point."));
    const geom::Vec2 d = pt ? pt->p : corners_[2];
    auto h = add_with_current_props(s, doc::Solid{{v3(corners_[0]), v3(corners_[1]), v3(corners_[2]), v3(d)}});
    if (!h) return std::unexpected(h.error());
    if (enter) return Step::Done;
    corners_ = {corners_[2], d};
    return Step::Continue;
  }

 private:
  std::vector<geom::Vec2> corners_;
};

}  // namespace

std::unique_ptr<Command> make_solid_command() { return std::make_unique<SolidCommand>(); }

}  // namespace engine::cmd
