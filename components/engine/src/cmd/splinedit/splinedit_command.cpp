// Interactive SPLINEDIT: a menu machine over one spline whose every edit runs the splinedit operation,
// with an Undo of its own that steps back edit by edit (joins included) while the command runs.
#include <cmath>
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::splinedit {

namespace {

using geom::Spline;
using geom::Vec2;

enum class Phase : std::uint8_t {
  Main, Precision, FitData, FitAddPick, FitAddPoint, FitDelete, FitKink, FitMove, StartTangent, EndTangent,
  Tolerance, VertexEdit, VertexDelete, VertexMove, VertexWeight, VertexAdd, ElevateOrder, JoinSelect, SelectPoint
};

struct JoinRecord {
  std::size_t history_len = 0;
  std::vector<Consumed> objects;
};

CommandError msg(std::string_view text) { return CommandError::message(text); }

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return doc::ascii_lower(doc::trim(t->text));
  if (const auto* k = std::get_if<input::Keyword>(&in)) return doc::ascii_lower(doc::trim(k->text));
  return std::nullopt;
}

bool is(const std::optional<std::string>& t, std::string_view letter, std::string_view word) {
  return t && (*t == letter || *t == word);
}

Json xy(Vec2 p) { return Json::array({p.x, p.y}); }

Prompt point_prompt(std::string message, std::vector<std::string> keywords = {}) {
  return Prompt::make(std::move(message), std::move(keywords), true, false, !keywords.empty());
}

class SplineEditCommand : public Command {
 public:
  std::string_view name() const override { return "SPLINEDIT"; }

  Prompt prompt(const Session& s) const override {
    const auto sp = current(s);
    if (!sp) return point_prompt("Select spline");
    auto options = [](std::string message, std::vector<std::string> keys) {
      Prompt p = Prompt::make(std::move(message), std::move(keys), false, false, true);
      p.default_value = "eXit";
      return p;
    };
    auto stepping = [&](std::string message, bool point, std::optional<Vec2> base) {
      Prompt p = Prompt::make(std::move(message), {"Next", "Previous", "Select point", "eXit"}, point, !point, true);
      p.default_value = "N";
      p.base_point = base;
      return p;
    };
    const auto pts = list(*sp);
    const std::optional<Vec2> here = index_ < pts.size() ? std::optional<Vec2>(pts[index_]) : std::nullopt;
    switch (phase_) {
      case Phase::Main: {
        std::vector<std::string> keys{sp->closed ? "Open" : "Close", "Join"};
        if (!sp->fit.empty()) keys.push_back("Fit data");
        for (const char* k : {"Edit vertex", "convert to Polyline", "Reverse", "Undo", "eXit"}) keys.push_back(k);
        return options("Enter an option", std::move(keys));
      }
      case Phase::Precision: return typed_value("Specify a precision", "10");
      case Phase::FitData:
        return options("Enter a fit data option", {"Add", sp->closed ? "Open" : "Close", "Delete", "Kink", "Move",
                                                   "Purge", "Tangents", "toLerance", "eXit"});
      case Phase::FitAddPick:
      case Phase::FitDelete: return point_prompt("Specify existing fit point <exit>");
      case Phase::FitAddPoint: {
        Prompt p = point_prompt("Specify new fit point <exit>", {"After", "Before"});
        p.base_point = here;
        return p;
      }
      case Phase::FitKink: return point_prompt("Specify new point on spline <exit>");
      case Phase::FitMove:
      case Phase::VertexMove: return stepping("Specify new location", true, here);
      case Phase::StartTangent:
      case Phase::EndTangent: {
        Prompt p = point_prompt(phase_ == Phase::StartTangent ? "Specify start tangent" : "Specify end tangent",
                                {"System default"});
        if (!sp->fit.empty()) p.base_point = phase_ == Phase::StartTangent ? sp->fit.front() : sp->fit.back();
        return p;
      }
      case Phase::Tolerance: return typed_value("Enter fit tolerance", fmt::format("{:.4f}", sp->fit_opts.tolerance));
      case Phase::VertexEdit:
        return options("Enter a vertex editing option", {"Add", "Delete", "Elevate order", "Move", "Weight", "eXit"});
      case Phase::VertexDelete: return point_prompt("Specify control point <exit>");
      case Phase::VertexWeight: {
        const double w = index_ < sp->weights.size() ? sp->weights[index_] : 1.0;
        return stepping(fmt::format("Enter new weight (current = {:.4})", w), false, std::nullopt);
      }
      case Phase::VertexAdd: return point_prompt("Specify a point on the spline <exit>");
      case Phase::ElevateOrder: return typed_value("Enter new order", std::to_string(sp->degree + 1));
      case Phase::JoinSelect:
        return Prompt::make("Select objects to join to the spline", {}, true, false, false, true);
      case Phase::SelectPoint:
        return point_prompt(return_phase_ == Phase::FitMove ? "Specify fit point" : "Specify control point");
    }
    return Prompt{};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool enter = std::holds_alternative<input::Enter>(in);
    if (!spline_) return pick(s, in, enter);
    const auto sp = current(s);
    if (!sp) return std::unexpected(msg("The spline was erased."));
    const auto text = typed(in);
    const auto point = std::holds_alternative<input::Keyword>(in) || std::holds_alternative<input::Text>(in)
                           ? std::nullopt
                           : typed_input::point_of(in);
    switch (phase_) {
      case Phase::Main: return main_option(s, *sp, enter ? std::optional<std::string>("x") : text);
      case Phase::FitData: return fit_option(s, *sp, enter ? std::optional<std::string>("x") : text);
      case Phase::VertexEdit: return vertex_option(enter ? std::optional<std::string>("x") : text);
      case Phase::Precision: return precision(s, text);
      case Phase::FitAddPick:
        if (enter) return go(Phase::FitData);
        if (!point) return Step::Continue;
        if (sp->fit.empty()) return std::unexpected(msg("The spline has no fit data."));
        index_ = *nearest_point(sp->fit, *point);
        insert_before_ = false;
        return go(Phase::FitAddPoint);
      case Phase::FitAddPoint: {
        if (enter) return go(Phase::FitAddPick);
        if (is(text, "a", "after")) insert_before_ = false;
        if (is(text, "b", "before")) insert_before_ = true;
        if (!point) return Step::Continue;
        auto r = run_step(s, {{"option", "fitadd"}, {"index", index_}, {"to", xy(*point)}, {"before", insert_before_}});
        if (!r) return std::unexpected(r.error());
        // Further points continue the chain after the point just added.
        if (const auto now = current(s); now && !now->fit.empty()) index_ = *nearest_point(now->fit, *point);
        insert_before_ = false;
        return Step::Continue;
      }
      case Phase::FitDelete:
        if (enter) return go(Phase::FitData);
        if (!point) return Step::Continue;
        if (sp->fit.empty()) return std::unexpected(msg("The spline has no fit data."));
        return stay(run_step(s, {{"option", "fitdelete"}, {"index", *nearest_point(sp->fit, *point)}}));
      case Phase::FitKink:
        if (enter) return go(Phase::FitData);
        if (!point) return Step::Continue;
        return stay(run_step(s, {{"option", "kink"}, {"at", xy(*point)}}));
      case Phase::FitMove:
      case Phase::VertexMove:
        if (point)
          return stay(run_step(s, {{"option", phase_ == Phase::FitMove ? "fitmove" : "vertexmove"},
                                   {"index", index_}, {"to", xy(*point)}}));
        return step_point(*sp, enter ? std::optional<std::string>("n") : text);
      case Phase::VertexWeight: {
        if (enter) return step_point(*sp, "n");
        if (std::holds_alternative<input::Text>(in) && text)
          if (const auto w = units::parse_distance(*text)) {
            if (!(*w > 0)) return std::unexpected(msg("Requires a positive weight."));
            return stay(run_step(s, {{"option", "weight"}, {"index", index_}, {"weight", *w}}));
          }
        if (!text) return Step::Continue;
        return step_point(*sp, text);
      }
      case Phase::StartTangent:
      case Phase::EndTangent: return tangent(s, *sp, point, enter || is(text, "s", "system default"));
      case Phase::Tolerance: {
        if (!std::holds_alternative<input::Text>(in) || !text) return go(Phase::FitData);
        const auto t = units::parse_distance(*text);
        if (!t || !(*t >= 0)) return std::unexpected(msg("Requires a non-negative fit tolerance."));
        if (auto r = run_step(s, {{"option", "tolerance"}, {"tolerance", *t}}); !r) return std::unexpected(r.error());
        return go(Phase::FitData);
      }
      case Phase::VertexAdd:
        if (enter) return go(Phase::VertexEdit);
        if (!point) return Step::Continue;
        return stay(run_step(s, {{"option", "vertexadd"}, {"at", xy(*point)}}));
      case Phase::VertexDelete: {
        if (enter) return go(Phase::VertexEdit);
        if (!point) return Step::Continue;
        const auto pts = list(*sp);
        if (pts.empty()) return std::unexpected(msg("The spline has no control points."));
        return stay(run_step(s, {{"option", "vertexdelete"}, {"index", *nearest_point(pts, *point)}}));
      }
      case Phase::ElevateOrder: {
        if (!std::holds_alternative<input::Text>(in) || !text) return go(Phase::VertexEdit);
        const auto v = units::parse_distance(*text);
        if (!v || *v != std::floor(*v) || *v < 1 || *v > 1000) return std::unexpected(msg("Requires a whole number."));
        if (auto r = run_step(s, {{"option", "elevate"}, {"order", static_cast<std::uint64_t>(*v)}}); !r)
          return std::unexpected(r.error());
        return go(Phase::VertexEdit);
      }
      case Phase::JoinSelect: return join_step(s, *sp, in);
      case Phase::SelectPoint: {
        phase_ = return_phase_;
        if (point) {
          const auto pts = list_for(*sp, return_phase_);
          index_ = pts.empty() ? 0 : *nearest_point(pts, *point);
        }
        return Step::Continue;
      }
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    const auto sp = current(s);
    if (!sp || !(phase_ == Phase::FitAddPoint || phase_ == Phase::FitMove || phase_ == Phase::VertexMove ||
                 phase_ == Phase::VertexWeight))
      return {};
    const auto pts = list(*sp);
    if (index_ >= pts.size()) return {};
    const Vec2 p = pts[index_];
    const OpenDocument* d = s.current();
    const double view_h = d ? d->current_view().height : 10.0;
    const double d8 = view_h / std::max(1.0, static_cast<double>(s.viewport_height_px)) * 8.0;
    std::vector<doc::EntityKind> out{doc::Line{{p.x - d8, p.y - d8, 0}, {p.x + d8, p.y + d8, 0}},
                                     doc::Line{{p.x - d8, p.y + d8, 0}, {p.x + d8, p.y - d8, 0}}};
    if (phase_ != Phase::VertexWeight) out.push_back(doc::Line{{p.x, p.y, 0}, {x, y, 0}});
    return out;
  }

 private:
  static Prompt typed_value(std::string message, std::string def) {
    Prompt p = Prompt::make(std::move(message), {}, false, true, true);
    p.default_value = std::move(def);
    return p;
  }

  StepResult go(Phase p) {
    phase_ = p;
    return Step::Continue;
  }
  static StepResult stay(const CmdResult<Json>& r) {
    if (!r) return std::unexpected(r.error());
    return Step::Continue;
  }

  // The spline, while it is still a spline in model space or a layout.
  std::optional<Spline> current(const Session& s) const {
    const OpenDocument* d = s.current();
    if (!spline_ || !d || !d->drawing->space_of(*spline_)) return std::nullopt;
    const doc::EntityPtr e = d->drawing->entity(*spline_);
    const auto* sp = e ? std::get_if<Spline>(&e->kind) : nullptr;
    if (!sp) return std::nullopt;
    return *sp;
  }

  // The points a step works on: fit points for the fit steps, distinct control points for the others.
  static std::vector<Vec2> list_for(const Spline& sp, Phase p) {
    if (p == Phase::FitAddPick || p == Phase::FitAddPoint || p == Phase::FitDelete || p == Phase::FitMove) return sp.fit;
    const std::size_t d = std::min(distinct_control_count(sp), sp.control.size());
    return {sp.control.begin(), sp.control.begin() + static_cast<std::ptrdiff_t>(d)};
  }
  std::vector<Vec2> list(const Spline& sp) const {
    return list_for(sp, phase_ == Phase::SelectPoint ? return_phase_ : phase_);
  }

  CmdResult<Json> run_step(Session& s, Json args) {
    if (!spline_) return std::unexpected(msg("No spline."));
    auto before = s.entity_snapshot(*spline_);
    if (!before) return std::unexpected(before.error());
    args["handle"] = spline_->to_hex();
    auto r = splinedit_op(s, args);
    if (r) history_.push_back(before->kind);
    return r;
  }

  StepResult pick(Session& s, const PromptInput& in, bool enter) {
    if (enter) return Step::Cancelled;
    const auto p = typed_input::point_of(in);
    if (!p) return Step::Continue;
    const auto h = s.pick_under_cursor(*p);
    if (!h) return std::unexpected(msg("*Invalid selection*"));
    auto e = s.entity_snapshot(*h);
    if (!e) return std::unexpected(e.error());
    if (!std::holds_alternative<Spline>(e->kind)) return std::unexpected(msg("Object selected is not a spline."));
    spline_ = *h;
    s.set_selection({*h});
    return go(Phase::Main);
  }

  StepResult main_option(Session& s, const Spline& sp, const std::optional<std::string>& t) {
    if (!t || t->empty()) return Step::Continue;
    if (is(t, "c", "close")) return stay(run_step(s, {{"option", "close"}}));
    if (is(t, "o", "open")) return stay(run_step(s, {{"option", "open"}}));
    if (is(t, "r", "reverse")) return stay(run_step(s, {{"option", "reverse"}}));
    if (is(t, "j", "join")) {
      if (sp.closed) {
        s.print("Cannot join to a closed spline.");
        return Step::Continue;
      }
      s.set_selection({});
      join_selection_.emplace(s);
      return go(Phase::JoinSelect);
    }
    if (is(t, "f", "fit data")) {
      if (!sp.fit.empty()) return go(Phase::FitData);
      s.print("The spline has no fit data.");
      return Step::Continue;
    }
    if (is(t, "e", "edit vertex")) {
      index_ = 0;
      return go(Phase::VertexEdit);
    }
    if (is(t, "p", "convert to polyline")) return go(Phase::Precision);
    if (is(t, "u", "undo")) return undo(s);
    if (is(t, "x", "exit")) {
      s.set_selection({});
      return Step::Done;
    }
    return std::unexpected(msg("Invalid option keyword."));
  }

  StepResult fit_option(Session& s, const Spline& sp, const std::optional<std::string>& t) {
    if (!t || t->empty()) return Step::Continue;
    if (is(t, "a", "add")) return go(Phase::FitAddPick);
    if (is(t, "c", "close")) return stay(run_step(s, {{"option", "close"}}));
    if (is(t, "o", "open")) return stay(run_step(s, {{"option", "open"}}));
    if (is(t, "d", "delete")) return go(Phase::FitDelete);
    if (is(t, "k", "kink")) return go(Phase::FitKink);
    if (is(t, "m", "move")) {
      index_ = 0;
      return go(Phase::FitMove);
    }
    if (is(t, "p", "purge")) {
      if (auto r = run_step(s, {{"option", "purge"}}); !r) return std::unexpected(r.error());
      return go(Phase::Main);
    }
    if (is(t, "t", "tangents")) {
      if (sp.closed) {
        s.print("A closed spline has no end tangents.");
        return Step::Continue;
      }
      return go(Phase::StartTangent);
    }
    if (is(t, "l", "tolerance")) return go(Phase::Tolerance);
    if (is(t, "x", "exit")) return go(Phase::Main);
    return std::unexpected(msg("Invalid option keyword."));
  }

  StepResult vertex_option(const std::optional<std::string>& t) {
    if (!t || t->empty()) return Step::Continue;
    if (is(t, "a", "add")) return go(Phase::VertexAdd);
    if (is(t, "d", "delete")) return go(Phase::VertexDelete);
    if (is(t, "e", "elevate order")) return go(Phase::ElevateOrder);
    index_ = 0;
    if (is(t, "m", "move")) return go(Phase::VertexMove);
    if (is(t, "w", "weight")) return go(Phase::VertexWeight);
    if (is(t, "x", "exit")) return go(Phase::Main);
    return std::unexpected(msg("Invalid option keyword."));
  }

  StepResult precision(Session& s, const std::optional<std::string>& t) {
    std::int64_t p = 10;
    if (t) {
      const auto v = units::parse_distance(*t);
      if (!v || !(*v >= 0 && *v <= 99)) return std::unexpected(msg("Requires an integer between 0 and 99."));
      p = static_cast<std::int64_t>(std::round(*v));
    }
    if (auto r = run_step(s, {{"option", "polyline"}, {"precision", p}}); !r) return std::unexpected(r.error());
    s.set_selection({});
    return Step::Done;
  }

  StepResult step_point(const Spline& sp, const std::optional<std::string>& t) {
    if (!t || t->empty()) return Step::Continue;
    const std::size_t c = std::max<std::size_t>(1, list(sp).size());
    if (is(t, "n", "next")) index_ = (index_ + 1) % c;
    else if (is(t, "p", "previous")) index_ = (index_ + c - 1) % c;
    else if (is(t, "s", "select point")) {
      return_phase_ = phase_;
      return go(Phase::SelectPoint);
    } else if (is(t, "x", "exit")) return go(phase_ == Phase::FitMove ? Phase::FitData : Phase::VertexEdit);
    else return std::unexpected(msg("Invalid option keyword."));
    return Step::Continue;
  }

  StepResult tangent(Session& s, const Spline& sp, std::optional<Vec2> point, bool system_default) {
    std::optional<Vec2> dir;
    if (point) {
      if (sp.fit.empty()) return std::unexpected(msg("The spline has no fit data."));
      const Vec2 end = phase_ == Phase::StartTangent ? sp.fit.front() : sp.fit.back();
      if ((*point - end).length() <= 1e-12)
        return std::unexpected(msg("The tangent needs a point away from the end point."));
      dir = *point - end;
    } else if (!system_default) {
      return Step::Continue;
    }
    if (phase_ == Phase::StartTangent) {
      pending_start_tangent_ = dir;
      return go(Phase::EndTangent);
    }
    Json args{{"option", "tangents"},
              {"start", pending_start_tangent_ ? xy(*pending_start_tangent_) : Json()},
              {"end", dir ? xy(*dir) : Json()}};
    if (auto r = run_step(s, args); !r) return std::unexpected(r.error());
    return go(Phase::FitData);
  }

  StepResult join_step(Session& s, const Spline& sp, const PromptInput& in) {
    if (!join_selection_) join_selection_.emplace(s);
    if (join_selection_->feed(s, in) == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
    phase_ = Phase::Main;
    const std::vector<doc::Handle> chosen = join_selection_->selected();
    join_selection_.reset();
    if (chosen.empty()) return Step::Continue;
    auto before = s.entity_snapshot(*spline_);
    if (!before) return std::unexpected(before.error());
    auto consumed = join(s, *spline_, sp.closed, chosen);
    if (!consumed) return std::unexpected(consumed.error());
    history_.push_back(before->kind);
    s.print(fmt::format("{} object(s) joined into the spline", consumed->size()));
    join_records_.push_back(JoinRecord{history_.size(), std::move(*consumed)});
    s.set_selection({*spline_});
    return Step::Continue;
  }

  StepResult undo(Session& s) {
    if (!join_records_.empty() && join_records_.back().history_len == history_.size()) {
      auto drawing = s.active_document_mut();
      if (!drawing) return std::unexpected(drawing.error());
      for (auto& c : join_records_.back().objects)
        if (doc::EntityStore* store = (*drawing)->space_mut(c.layout)) store->insert(std::move(c.entity));
      join_records_.pop_back();
    }
    if (history_.empty()) {
      s.print("All edits have been undone.");
      return Step::Continue;
    }
    doc::EntityKind back = std::move(history_.back());
    history_.pop_back();
    if (auto r = s.replace_entity(*spline_, std::move(back)); !r) return std::unexpected(r.error());
    return Step::Continue;
  }

  std::optional<doc::Handle> spline_;
  std::optional<Vec2> pending_start_tangent_;
  std::vector<doc::EntityKind> history_;
  std::optional<cmd::SelectionMachine> join_selection_;
  std::vector<JoinRecord> join_records_;
  std::size_t index_ = 0;
  bool insert_before_ = false;
  Phase phase_ = Phase::Main;
  Phase return_phase_ = Phase::Main;
};

}  // namespace

std::unique_ptr<Command> make_command() { return std::make_unique<SplineEditCommand>(); }

}  // namespace engine::splinedit
