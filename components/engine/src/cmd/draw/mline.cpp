// MLINE: multilines along picked points with a justification, scale and style.
#include "engine/cmd/mline.hpp"

#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "doc/entity/mline.hpp"
#include "doc/mline_style.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using doc::MLineJustification;
constexpr std::size_t kMaxPoints = 20000;
constexpr double kMaxScale = 1e12;

const char* justification_name(MLineJustification j) {
  switch (j) {
    case MLineJustification::Zero: return "Zero";
    case MLineJustification::Bottom: return "Bottom";
    default: return "Top";
  }
}

std::int64_t justification_code(MLineJustification j) {
  return j == MLineJustification::Zero ? 1 : j == MLineJustification::Bottom ? 2 : 0;
}

CmdResult<doc::Handle> add_mline(Session& s, const doc::MLineStyle& style, const std::vector<geom::Vec2>& points,
                                 bool closed, MLineJustification j, double scale) {
  return add_with_current_props(s, doc::mline::new_(style, points, closed, j, scale));
}

enum class Question : std::uint8_t { Points, Justification, Scale, Style };

class MLineCommand : public Command {
 public:
  MLineCommand(doc::MLineStyle style, MLineJustification j, double scale)
      : style_(std::move(style)), justification_(j), scale_(scale) {}
  std::string_view name() const override { return "MLINE"; }

  StepResult start(Session& s) override {
    print_settings(s);
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    Prompt p;
    switch (question_) {
      case Question::Justification:
        p = Prompt::make("Enter justification type", {"Top", "Zero", "Bottom"}, false, false, false);
        p.default_value = std::string(justification_name(justification_));
        return p;
      case Question::Scale:
        p = Prompt::make("Enter mline scale", {}, false, true, false);
        p.default_value = fmt::format("{:.2f}", scale_);
        return p;
      case Question::Style:
        p = Prompt::make("Enter mline style name or [?]", {}, false, false, true);
        p.default_value = style_.name;
        return p;
      case Question::Points: break;
    }
    if (points_.empty()) return Prompt::make("Specify start point", {"Justification", "Scale", "STyle"}, true, false, false);
    p = Prompt::make("Specify next point",
                     points_.size() >= 3 ? std::vector<std::string>{"Close", "Undo"} : std::vector<std::string>{"Undo"},
                     true, false, false);
    p.base_point = points_.back();
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    switch (question_) {
      case Question::Justification: return justification_input(s, in);
      case Question::Scale: return scale_input(s, in);
      case Question::Style: return style_input(s, in);
      case Question::Points: break;
    }
    if (const auto* p = std::get_if<input::Point>(&in)) {
      if ((points_.empty() || (p->p - points_.back()).length() > 1e-12) && points_.size() < kMaxPoints)
        points_.push_back(p->p);
      return Step::Continue;
    }
    if (const auto* k = std::get_if<input::Keyword>(&in)) {
      if (k->text == "Undo" && !points_.empty()) points_.pop_back();
      if (k->text == "Justification") question_ = Question::Justification;
      if (k->text == "Scale") question_ = Question::Scale;
      if (k->text == "STyle") question_ = Question::Style;
      if (k->text == "Close" && points_.size() >= 3) return finish(s, true);
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) {
      if (points_.size() < 2) return Step::Cancelled;
      return finish(s, false);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (question_ != Question::Points || points_.empty()) return {};
    std::vector<geom::Vec2> pts = points_;
    if ((geom::Vec2{x, y} - pts.back()).length() > 1e-12) pts.push_back({x, y});
    if (pts.size() < 2) return {};
    return {doc::mline::new_(style_, pts, false, justification_, scale_)};
  }

 private:
  void print_settings(Session& s) const {
    s.print_owned(fmt::format("Current settings: Justification = {}, Scale = {:.2f}, Style = {}",
                              justification_name(justification_), scale_, style_.name));
  }

  StepResult back_to_points(Session& s) {
    question_ = Question::Points;
    print_settings(s);
    return Step::Continue;
  }

  // The typed or chosen word of the answer; none for other answers.
  static std::optional<std::string> word_of(const PromptInput& in) {
    if (const auto* k = std::get_if<input::Keyword>(&in)) return k->text;
    if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
    return std::nullopt;
  }

  StepResult justification_input(Session& s, const PromptInput& in) {
    auto word = word_of(in);
    if (!word) return back_to_points(s);
    auto j = parse_mline_justification(*word);
    if (!j) return std::unexpected(CommandError::message("Enter Top, Zero or Bottom."));
    justification_ = *j;
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->header.set("CMLJUST", justification_code(*j));
    return back_to_points(s);
  }

  StepResult scale_input(Session& s, const PromptInput& in) {
    const auto* t = std::get_if<input::Text>(&in);
    if (!t) return back_to_points(s);
    auto v = units::parse_distance(t->text);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxScale)
      return std::unexpected(CommandError::message("Requires a number."));
    scale_ = *v;
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->header.set("CMLSCALE", *v);
    return back_to_points(s);
  }

  StepResult style_input(Session& s, const PromptInput& in) {
    auto word = word_of(in);
    if (!word) return back_to_points(s);
    const std::string name(doc::trim(*word));
    if (name.empty()) return back_to_points(s);
    if (name == "?") {
      const OpenDocument* d = s.current();
      if (!d) return std::unexpected(CommandError::no_document());
      std::vector<std::string_view> names;
      for (const auto& st : d->drawing->mline_styles) names.push_back(st.name);
      s.print_owned(fmt::format("Loaded multiline styles: {}", fmt::join(names, ", ")));
      return Step::Continue;
    }
    auto found = find_mline_style(s, name);
    if (!found) return std::unexpected(found.error());
    style_ = std::move(*found);
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->header.set("CMLSTYLE", style_.name);
    return back_to_points(s);
  }

  StepResult finish(Session& s, bool closed) {
    auto h = add_mline(s, style_, points_, closed, justification_, scale_);
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }

  doc::MLineStyle style_;
  MLineJustification justification_;
  double scale_;
  Question question_ = Question::Points;
  std::vector<geom::Vec2> points_;
};

}  // namespace

std::pair<MLineJustification, double> mline_defaults(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return {MLineJustification::Top, 1.0};
  const auto& h = d->drawing->header;
  double scale = 1.0;
  if (const auto* m = h.get("MEASUREMENT"); m && m->as_int() == 1) scale = 20.0;
  if (const auto* v = h.get("CMLSCALE"); v && v->kind() != doc::HeaderValue::Kind::Point)
    if (auto r = v->as_real(); r && std::isfinite(*r)) scale = *r;
  auto j = MLineJustification::Top;
  if (const auto* v = h.get("CMLJUST")) {
    const auto code = v->as_int();
    if (code == 1) j = MLineJustification::Zero;
    if (code == 2) j = MLineJustification::Bottom;
  }
  return {j, scale};
}

std::optional<MLineJustification> parse_mline_justification(std::string_view text) {
  const std::string w = doc::ascii_lower(doc::trim(text));
  if (w == "top" || w == "t") return MLineJustification::Top;
  if (w == "zero" || w == "z") return MLineJustification::Zero;
  if (w == "bottom" || w == "b") return MLineJustification::Bottom;
  return std::nullopt;
}

CmdResult<doc::MLineStyle> find_mline_style(const Session& session, std::string_view name) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  if (const doc::MLineStyle* st = doc::find_mline_style(d->drawing->mline_styles, name)) return *st;
  return std::unexpected(
      CommandError::message(fmt::format("Cannot find multiline style \"{}\".", doc::trim(name))));
}

std::unique_ptr<Command> make_mline_command(const Session& session) {
  const auto [j, scale] = mline_defaults(session);
  const OpenDocument* d = session.current();
  doc::MLineStyle style = d ? doc::current_mline_style(d->drawing->header, d->drawing->mline_styles)
                            : doc::MLineStyle::standard();
  return std::make_unique<MLineCommand>(std::move(style), j, scale);
}

CmdResult<Json> mline_op(Session& session, const Json& args) {
  constexpr std::string_view kOp = "mline";
  auto bad = [&](std::string_view m) { return std::unexpected(CommandError::invalid_params(kOp, m)); };
  auto pts = ops::arg_points(args, "points");
  if (!pts) return bad("`points` (2 or more) is required");
  const std::vector<geom::Vec2> points = ops::dedup_points(*pts);
  if (points.size() < 2) return bad("need 2 or more distinct points");
  if (points.size() > kMaxPoints) return bad("at most 20000 points");
  auto [j, scale] = mline_defaults(session);
  if (auto it = args.find("justification"); it != args.end() && it->is_string()) {
    auto parsed = parse_mline_justification(it->get<std::string>());
    if (!parsed) return bad("justification must be top, zero or bottom");
    j = *parsed;
  }
  if (auto it = args.find("scale"); it != args.end() && it->is_number()) {
    const double v = it->get<double>();
    if (std::isfinite(v)) {
      if (std::fabs(v) > kMaxScale) return bad("scale is out of range");
      scale = v;
    }
  }
  doc::MLineStyle style;
  if (auto it = args.find("style"); it != args.end() && it->is_string()) {
    auto found = find_mline_style(session, it->get<std::string>());
    if (!found) return std::unexpected(found.error());
    style = std::move(*found);
  } else {
    const OpenDocument* d = session.current();
    if (!d) return std::unexpected(CommandError::no_document());
    style = doc::current_mline_style(d->drawing->header, d->drawing->mline_styles);
  }
  const bool closed = ops::arg_bool(args, "closed", false) && points.size() > 2;
  auto h = add_mline(session, style, points, closed, j, scale);
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
