// PLINE: a polyline drawn vertex by vertex, with straight and tangent-arc segments and widths.
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/pline_arc_option.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

geom::Vec2 rotated(geom::Vec2 v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The direction of travel where the segment from a (with bulge b) to e ends.
geom::Vec2 end_tangent(geom::Vec2 a, double b, geom::Vec2 e) {
  const geom::Vec2 chord = e - a;
  const double len = chord.length();
  if (!(len > 0.0)) return {1.0, 0.0};
  return rotated(chord / len, 2.0 * std::atan(b));
}

// The bulge of the arc leaving `from` along `tangent` and ending at p.
double tangent_bulge(geom::Vec2 from, geom::Vec2 tangent, geom::Vec2 p) {
  const geom::Vec2 chord = p - from;
  if (chord.length() <= 1e-12) return 0.0;
  const double theta = std::atan2(tangent.cross(chord), tangent.dot(chord));
  const double b = std::tan(theta / 2.0);
  return std::isfinite(b) ? b : 0.0;
}

enum class WidthStep : std::uint8_t { None, Start, End };

class PlineCommand : public Command {
 public:
  std::string_view name() const override { return "PLINE"; }

  Prompt prompt(const Session& s) const override {
    if (option_ && width_step_ == WidthStep::None && !vertices_.empty())
      return option_->prompt(s, vertices_.back().p, tangent());
    if (width_step_ != WidthStep::None) {
      const bool start = width_step_ == WidthStep::Start;
      const char* msg = half_ ? (start ? "Specify starting half-width" : "Specify ending half-width")
                              : (start ? "Specify starting width" : "Specify ending width");
      Prompt p = Prompt::make(msg, {}, false, true, false);
      const double w = start ? start_width_ : end_width_;
      p.default_value = fmt::format("{:.4f}", half_ ? w / 2.0 : w);
      return p;
    }
    if (vertices_.empty()) return Prompt::make("Specify start point", {}, true, false, false);
    Prompt p;
    if (arc_mode_) {
      p = Prompt::make("Specify endpoint of arc",
                       {"Angle", "CEnter", "CLose", "Direction", "Halfwidth", "Line", "Radius", "Second pt", "Undo",
                        "Width"},
                       true, false, false);
    } else {
      std::vector<std::string> kws{"Arc"};
      if (vertices_.size() >= 2) kws.emplace_back("Close");
      for (const char* k : {"Halfwidth", "Length", "Undo", "Width"}) kws.emplace_back(k);
      p = Prompt::make("Specify next point", std::move(kws), true, false, false);
    }
    p.base_point = vertices_.back().p;
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (width_step_ != WidthStep::None) return width_input(in);
    if (option_ && !vertices_.empty()) return option_input(s, in);
    if (auto* pt = std::get_if<input::Point>(&in)) {
      if (vertices_.empty()) {
        s.print_owned(fmt::format("Current line-width is {:.4f}", start_width_));
      } else {
        close_segment(pt->p);
      }
      vertices_.push_back(geom::PolyVertex{pt->p});
      return commit(s, false);
    }
    if (auto* k = std::get_if<input::Keyword>(&in)) return option(s, k->text);
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    return std::unexpected(CommandError::message("Point or option keyword required."));
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (vertices_.empty() || width_step_ != WidthStep::None) return {};
    const geom::Vec2 last = vertices_.back().p, at{x, y};
    if (option_) {
      auto seg = option_->segment(at, last, tangent());
      if (!seg) return {};
      doc::LwPolyline pl;
      pl.vertices = {geom::PolyVertex{last, seg->bulge}, geom::PolyVertex{seg->end}};
      return {pl};
    }
    if (!arc_mode_) return {doc::Line{geom::Vec3::from_xy(last), geom::Vec3::from_xy(at)}};
    doc::LwPolyline pl;
    pl.vertices = {geom::PolyVertex{last, tangent_bulge(last, tangent(), at)}, geom::PolyVertex{at}};
    return {pl};
  }

 private:
  geom::Vec2 tangent() const {
    if (vertices_.size() < 2) return {1.0, 0.0};
    const auto& a = vertices_[vertices_.size() - 2];
    return end_tangent(a.p, a.bulge, vertices_.back().p);
  }

  // The segment from the last vertex towards p takes the widths and, in arc mode, its bulge.
  void close_segment(geom::Vec2 p) {
    const double bulge = arc_mode_ ? tangent_bulge(vertices_.back().p, tangent(), p) : 0.0;
    auto& last = vertices_.back();
    last.start_width = start_width_;
    last.end_width = end_width_;
    last.bulge = bulge;
    start_width_ = end_width_;
  }

  StepResult option_input(Session& s, const PromptInput& in) {
    auto out = option_->input(s, in, vertices_.back().p, tangent());
    if (!out) return std::unexpected(out.error());
    if (std::holds_alternative<ArcOption::Cancel>(*out)) {
      option_.reset();
    } else if (const auto* seg = std::get_if<BulgeSegment>(&*out)) {
      option_.reset();
      auto& last = vertices_.back();
      last.start_width = start_width_;
      last.end_width = end_width_;
      last.bulge = seg->bulge;
      start_width_ = end_width_;
      vertices_.push_back(geom::PolyVertex{seg->end});
      return commit(s, false);
    }
    return Step::Continue;
  }

  StepResult width_input(const PromptInput& in) {
    const bool start = width_step_ == WidthStep::Start;
    if (auto* t = std::get_if<input::Text>(&in)) {
      auto v = units::parse_distance(t->text);
      if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a distance."));
      const double w = std::max(*v, 0.0) * (half_ ? 2.0 : 1.0);
      if (!std::isfinite(w)) return std::unexpected(CommandError::message("Requires a distance."));
      if (start) {
        start_width_ = end_width_ = w;
        width_step_ = WidthStep::End;
      } else {
        end_width_ = w;
        width_step_ = WidthStep::None;
      }
    } else if (std::holds_alternative<input::Enter>(in)) {
      if (start) {
        end_width_ = start_width_;
        width_step_ = WidthStep::End;
      } else {
        width_step_ = WidthStep::None;
      }
    }
    return Step::Continue;
  }

  StepResult option(Session& s, const std::string& k) {
    if (k == "Arc") {
      arc_mode_ = true;
    } else if (k == "Line") {
      arc_mode_ = false;
    } else if (k == "Width" || k == "Halfwidth") {
      half_ = k == "Halfwidth";
      width_step_ = WidthStep::Start;
    } else if (k == "Undo") {
      if (vertices_.empty()) return Step::Continue;
      vertices_.pop_back();
      if (!vertices_.empty()) vertices_.back() = geom::PolyVertex{vertices_.back().p};
      return commit(s, false);
    } else if (auto step = option_step(k); step && !vertices_.empty()) {
      option_.emplace(*step);
    } else if ((k == "Close" || k == "CLose") && !vertices_.empty()) {
      close_segment(vertices_.front().p);
      if (auto r = commit(s, true); !r) return r;
      return Step::Done;
    } else {
      return std::unexpected(CommandError::message("Point or option keyword required."));
    }
    return Step::Continue;
  }

  // The arc option a keyword starts in the present mode.
  std::optional<ArcOption::Step> option_step(const std::string& k) const {
    using St = ArcOption::Step;
    static const std::pair<const char*, St> kArc[] = {{"Angle", St::IncludedAngle},
                                                      {"CEnter", St::ArcCenter},
                                                      {"Direction", St::TangentDirection},
                                                      {"Radius", St::ArcRadius},
                                                      {"Second pt", St::SecondPoint}};
    if (!arc_mode_) return k == "Length" ? std::optional(St::LineLength) : std::nullopt;
    for (const auto& [word, step] : kArc)
      if (k == word) return step;
    return std::nullopt;
  }

  StepResult commit(Session& s, bool closed) {
    if (vertices_.size() < 2) {
      if (handle_) {
        auto d = s.active_document_mut();
        if (!d) return std::unexpected(d.error());
        (*d)->remove_entity(*handle_);
        handle_.reset();
      }
      return Step::Continue;
    }
    doc::LwPolyline pl;
    pl.closed = closed;
    pl.vertices = vertices_;
    const std::size_t checked = closed ? pl.vertices.size() : pl.vertices.size() - 1;
    const double w0 = pl.vertices.front().start_width;
    bool uniform = true;
    for (std::size_t i = 0; i < checked; ++i)
      uniform = uniform && pl.vertices[i].start_width == w0 && pl.vertices[i].end_width == w0;
    if (uniform) {
      pl.const_width = w0;
      for (auto& v : pl.vertices) v.start_width = v.end_width = 0.0;
    }
    if (!handle_) {
      auto h = add_with_current_props(s, std::move(pl));
      if (!h) return std::unexpected(h.error());
      handle_ = *h;
      return Step::Continue;
    }
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    auto changed = (*d)->modify_entity(*handle_, [&pl](doc::Entity& e) { e.kind = std::move(pl); });
    if (!changed) return std::unexpected(CommandError::from_lookup(changed.error()));
    return Step::Continue;
  }

  std::vector<geom::PolyVertex> vertices_;
  std::optional<doc::Handle> handle_;
  double start_width_ = 0.0;
  double end_width_ = 0.0;
  bool arc_mode_ = false;
  bool half_ = false;
  WidthStep width_step_ = WidthStep::None;
  std::optional<ArcOption> option_;
};

}  // namespace

std::unique_ptr<Command> make_pline_command() { return std::make_unique<PlineCommand>(); }

}  // namespace engine::cmd
