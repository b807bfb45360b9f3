// Splines through fit points or from control points: the JSON operation and the SPLINE command.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/spline_fit.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kMaxPoints = 20000;

CommandError bad(std::string_view msg) { return CommandError::invalid_params("spline", msg); }

std::optional<geom::KnotParam> parse_knots(std::string_view text) {
  const std::string t = doc::ascii_lower(doc::trim(text));
  if (t == "0") return geom::KnotParam::Chord;
  if (t == "1" || t == "squareroot" || t == "square root") return geom::KnotParam::SqrtChord;
  if (t == "2") return geom::KnotParam::Uniform;
  if (t == "c" || t == "chord") return geom::KnotParam::Chord;
  if (t == "s" || t == "sqrt" || t == "centripetal") return geom::KnotParam::SqrtChord;
  if (t == "u" || t == "uniform") return geom::KnotParam::Uniform;
  return std::nullopt;
}

const char* knots_name(geom::KnotParam k) {
  switch (k) {
    case geom::KnotParam::Chord: return "Chord";
    case geom::KnotParam::SqrtChord: return "Square root";
    case geom::KnotParam::Uniform: return "Uniform";
  }
  return "Chord";
}

// The knot parameterisation the drawing remembers in SPLKNOTS; chord without one.
geom::KnotParam current_knots(const Session& s) {
  const OpenDocument* d = s.current();
  if (!d) return geom::KnotParam::Chord;
  const std::int64_t v = d->drawing->header.int_or("SPLKNOTS", 0);
  return v == 1 ? geom::KnotParam::SqrtChord : v == 2 ? geom::KnotParam::Uniform : geom::KnotParam::Chord;
}

CmdResult<std::optional<geom::Vec2>> tangent_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  auto p = ops::json_point(*it);
  if (!p || p->length() <= 1e-12) return std::unexpected(bad(fmt::format("`{}` must be a non-zero direction [dx, dy]", key)));
  return *p / p->length();
}

CmdResult<geom::FitOptions> fit_options_from_json(const Session& s, const Json& args) {
  geom::FitOptions o;
  o.knots = current_knots(s);
  if (auto it = args.find("knots"); it != args.end() && !it->is_null()) {
    std::optional<geom::KnotParam> k;
    if (it->is_string()) k = parse_knots(it->get<std::string>());
    if (it->is_number_unsigned()) k = parse_knots(std::to_string(it->get<std::uint64_t>()));
    if (!k) return std::unexpected(bad("`knots` must be \"chord\", \"sqrt\" or \"uniform\""));
    o.knots = *k;
  }
  if (auto it = args.find("tolerance"); it != args.end() && it->is_number()) {
    const double t = it->get<double>();
    if (t < 0.0) return std::unexpected(bad("`tolerance` must be zero or positive"));
    o.tolerance = std::isfinite(t) ? t : 0.0;
  }
  auto st = tangent_arg(args, "startTangent");
  if (!st) return std::unexpected(st.error());
  auto en = tangent_arg(args, "endTangent");
  if (!en) return std::unexpected(en.error());
  o.start_tangent = *st;
  o.end_tangent = *en;
  return o;
}

CmdResult<doc::Handle> add_fitted(Session& s, const std::vector<geom::Vec2>& points, bool closed,
                                  const geom::FitOptions& o) {
  return add_with_current_props(s, geom::spline_fit::fit(points, closed, o));
}

}  // namespace

CmdResult<Json> spline_op(Session& session, const Json& args) {
  if (args.is_object() && args.contains("object"))
    return std::unexpected(CommandError::message(
        "converting polylines to splines needs the entity edits by handle, which this build does not have yet"));
  if (auto fit = ops::arg_points(args, "fit")) {
    if (ops::dedup_points(*fit).size() < 2) return std::unexpected(bad("need 2+ different fit points"));
    auto o = fit_options_from_json(session, args);
    if (!o) return std::unexpected(o.error());
    const bool closed = args.contains("closed") && args["closed"].is_boolean() && args["closed"].get<bool>();
    auto h = add_fitted(session, *fit, closed, *o);
    if (!h) return std::unexpected(h.error());
    return ops::handle_result(*h);
  }
  auto control = ops::arg_points(args, "control");
  if (!control) return std::unexpected(bad("`fit` or `control` points are required"));
  if (control->size() < 2 || control->size() > kMaxPoints) return std::unexpected(bad("need 2+ control points"));
  std::uint64_t degree = 3;
  if (auto it = args.find("degree"); it != args.end() && it->is_number_unsigned())
    degree = std::clamp<std::uint64_t>(it->get<std::uint64_t>(), 1, 10);
  else if (it != args.end() && it->is_number_float() && it->get<double>() >= 0 &&
           std::trunc(it->get<double>()) == it->get<double>() && std::isfinite(it->get<double>()))
    degree = static_cast<std::uint64_t>(std::clamp(it->get<double>(), 1.0, 10.0));
  auto h = add_with_current_props(session, geom::Spline::clamped_uniform(*control, degree));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

namespace {

enum class SplineOption : std::uint8_t { None, Knots, StartTangent, EndTangent, Tolerance };

class SplineCommand : public Command {
 public:
  std::string_view name() const override { return "SPLINE"; }

  StepResult start(Session& s) override {
    opts_.knots = current_knots(s);
    s.print_owned(fmt::format("Current settings: Method=Fit   Knots={}", knots_name(opts_.knots)));
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    Prompt p;
    switch (option_) {
      case SplineOption::Knots:
        p = Prompt::make("Enter knot parameterization", {"Chord", "Square root", "Uniform"}, false, false, true);
        p.default_value = std::string(knots_name(opts_.knots));
        return p;
      case SplineOption::StartTangent:
      case SplineOption::EndTangent:
        p = Prompt::make(option_ == SplineOption::StartTangent ? "Specify start tangent" : "Specify end tangent", {},
                         true, false, true);
        if (!points_.empty()) p.base_point = option_ == SplineOption::StartTangent ? points_.front() : points_.back();
        return p;
      case SplineOption::Tolerance:
        p = Prompt::make("Specify a fit tolerance", {}, false, true, false);
        p.default_value = fmt::format("{:.4f}", opts_.tolerance);
        return p;
      case SplineOption::None:
        break;
    }
    if (method_) {
      p = Prompt::make("Enter spline creation method", {"Fit", "CV"}, false, false, true);
      p.default_value = std::string("Fit");
      return p;
    }
    const std::size_t n = points_.size();
    if (n == 0) return Prompt::make("Specify first point", {"Method", "Knots", "Object"}, true, false, false);
    std::vector<std::string> kws;
    if (n == 1) kws = {"start Tangency", "toLerance"};
    else kws = {"end Tangency", "toLerance", "Undo"};
    if (n >= 3) kws.emplace_back("Close");
    p = Prompt::make("Enter next point", std::move(kws), true, false, false);
    p.base_point = points_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (option_ != SplineOption::None) return option_input(s, in);
    if (method_) {
      if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "CV") {
        const CatalogEntry* cv = catalog::find("spline.cv");
        if (!cv || !cv->make_command) return std::unexpected(CommandError::message("CV: not available yet"));
      }
      if (std::holds_alternative<input::Text>(in)) return std::unexpected(CommandError::message("Invalid option keyword."));
      method_ = false;
      return Step::Continue;
    }
    if (auto* p = std::get_if<input::Point>(&in)) {
      points_.push_back(p->p);
      return Step::Continue;
    }
    if (auto* k = std::get_if<input::Keyword>(&in)) {
      if (k->text == "Undo") {
        if (!points_.empty()) points_.pop_back();
        return Step::Continue;
      }
      if (k->text == "Close") return finish(s, true);
      if (k->text == "Method") {
        method_ = true;
        return Step::Continue;
      }
      if (k->text == "Object")
        return std::unexpected(CommandError::message(
            "Converting polylines to splines needs the entity edits by handle, which this build does not have yet."));
      if (k->text == "Knots") option_ = SplineOption::Knots;
      else if (k->text == "start Tangency") option_ = SplineOption::StartTangent;
      else if (k->text == "end Tangency") option_ = SplineOption::EndTangent;
      else if (k->text == "toLerance") option_ = SplineOption::Tolerance;
      else return std::unexpected(CommandError::message("Invalid option keyword."));
      return Step::Continue;
    }
    if (std::holds_alternative<input::Text>(in))
      return std::unexpected(CommandError::message("Point or option keyword required."));
    if (std::holds_alternative<input::Enter>(in)) return points_.size() >= 2 ? finish(s, false) : Step::Done;
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (points_.empty()) return {};
    std::vector<geom::Vec2> pts = points_;
    geom::FitOptions o = opts_;
    const geom::Vec2 at{x, y};
    if (option_ == SplineOption::None) {
      pts.push_back(at);
    } else if (option_ == SplineOption::StartTangent || option_ == SplineOption::EndTangent) {
      const geom::Vec2 d = at - (option_ == SplineOption::StartTangent ? pts.front() : pts.back());
      if (d.length() > 1e-12) (option_ == SplineOption::StartTangent ? o.start_tangent : o.end_tangent) = d / d.length();
    }
    if (pts.size() < 2) return {};
    return {geom::spline_fit::fit(pts, false, o)};
  }

 private:
  StepResult finish(Session& s, bool closed) {
    auto h = add_fitted(s, points_, closed, opts_);
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  StepResult option_input(Session& s, const PromptInput& in) {
    const bool enter = std::holds_alternative<input::Enter>(in);
    std::optional<std::string> text;
    if (auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
    if (auto* t = std::get_if<input::Text>(&in)) text = t->text;
    switch (option_) {
      case SplineOption::Knots: {
        if (!text && !enter) return Step::Continue;
        if (text) {
          auto k = parse_knots(*text);
          if (!k) return std::unexpected(CommandError::message("Invalid option keyword."));
          opts_.knots = *k;
        }
        auto d = s.active_document_mut();
        if (!d) return std::unexpected(d.error());
        (*d)->header.set("SPLKNOTS", static_cast<std::int64_t>(opts_.knots));
        break;
      }
      case SplineOption::StartTangent:
      case SplineOption::EndTangent: {
        const bool start = option_ == SplineOption::StartTangent;
        std::optional<geom::Vec2>& slot = start ? opts_.start_tangent : opts_.end_tangent;
        if (enter) {
          slot.reset();
        } else if (auto* p = std::get_if<input::Point>(&in)) {
          if (points_.empty()) return Step::Continue;
          const geom::Vec2 d = p->p - (start ? points_.front() : points_.back());
          if (d.length() < 1e-12)
            return std::unexpected(CommandError::message("The tangent point must differ from the fit point."));
          slot = d.length() > 1e-9 && std::isfinite(d.length()) ? d / d.length() : geom::Vec2{};
        } else if (text) {
          auto a = units::parse_angle_input(s.angle_settings(), *text);
          if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message("Requires a point or an angle."));
          slot = geom::Vec2{std::cos(*a), std::sin(*a)};
        } else {
          return Step::Continue;
        }
        option_ = SplineOption::None;
        if (!start) return points_.size() >= 2 ? finish(s, false) : Step::Done;
        return Step::Continue;
      }
      case SplineOption::Tolerance:
        if (text) {
          auto v = units::parse_distance(*text);
          if (!v || !std::isfinite(*v) || *v < 0.0)
            return std::unexpected(CommandError::message("Requires a non-negative number."));
          opts_.tolerance = *v;
        } else if (!enter) {
          return Step::Continue;
        }
        break;
      case SplineOption::None:
        break;
    }
    option_ = SplineOption::None;
    return Step::Continue;
  }

  geom::FitOptions opts_;
  std::vector<geom::Vec2> points_;
  SplineOption option_ = SplineOption::None;
  bool method_ = false;
};

}  // namespace

std::unique_ptr<Command> make_spline_command() { return std::make_unique<SplineCommand>(); }

}  // namespace engine::cmd
