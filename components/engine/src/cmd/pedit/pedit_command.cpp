// Interactive PEDIT on one object: pick (or convert) a polyline, then apply options, with an Undo of
// its own that steps back one option within the command.
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/cmd/pedit/pedit_multi.hpp"
#include "engine/cmd/pedit/pedit_vertex.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::pedit {

namespace {

enum class PeditStep : std::uint8_t { SelectPolyline, ConfirmConvert, Options, WidthAll, JoinSelect };

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
  if (const auto* k = std::get_if<input::Keyword>(&in)) return k->text;
  return std::nullopt;
}

class PeditCommand : public Command, public VertexHost {
 public:
  std::string_view name() const override { return "PEDIT"; }

  StepResult start(Session& s) override {
    const OpenDocument* d = s.current();
    if (!d) return Step::Continue;
    const auto pre = d->filter_to_active_viewport();
    if (pre.size() >= 2 && s.settings.pickfirst) return multiple(s);
    if (pre.size() != 1) return Step::Continue;
    auto e = s.entity_snapshot(pre.front());
    if (!e) return std::unexpected(e.error());
    take(s, *e, false);
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    if (multi_ || !in_vertex_) return {};
    return vertex_.preview(s, *this, x, y);
  }

  Prompt prompt(const Session& s) const override {
    if (multi_) return multi_->prompt();
    if (in_vertex_) return vertex_.prompt(s, *this);
    switch (step_) {
      case PeditStep::SelectPolyline: return Prompt::make("Select polyline", {"Multiple"}, true, false, false);
      case PeditStep::ConfirmConvert: {
        Prompt p = Prompt::make("Object selected is not a polyline. Do you want to turn it into one?", {"Yes", "No"},
                                false, false, false);
        p.default_value = "Y";
        return p;
      }
      case PeditStep::Options: {
        const auto pl = current_polyline(s);
        return Prompt::make("Enter an option",
                            {pl && pl->closed ? "Open" : "Close", "Join", "Width", "Edit vertex", "Fit", "Spline",
                             "Decurve", "Ltype gen", "Reverse", "Undo"},
                            false, false, false);
      }
      case PeditStep::WidthAll: return Prompt::make("Specify new width for all segments", {}, false, true, false);
      case PeditStep::JoinSelect:
        return Prompt::make(join_ && join_->remove_mode() ? "Remove objects" : "Select objects", {}, true, false, false, true);
    }
    return Prompt{};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (multi_) return multi_->input(s, in);
    if (in_vertex_) {
      auto r = vertex_.input(s, *this, in);
      if (r && *r == Step::Done) {
        in_vertex_ = false;
        return Step::Continue;
      }
      return r;
    }
    const bool enter = std::holds_alternative<input::Enter>(in);
    const auto text = typed(in);
    switch (step_) {
      case PeditStep::SelectPolyline: {
        if (enter) return Step::Cancelled;
        if (std::holds_alternative<input::Keyword>(in)) {
          const std::string k = doc::ascii_lower(doc::trim(*text));
          if (k == "m" || k == "multiple") return multiple(s);
          return std::unexpected(CommandError::message("Invalid option keyword."));
        }
        const auto p = typed_input::point_of(in);
        if (!p) return Step::Continue;
        const auto h = s.pick_under_cursor(*p);
        if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
        auto e = s.entity_snapshot(*h);
        if (!e) return std::unexpected(e.error());
        if (!take(s, *e, true)) {
          current_.reset();
          return std::unexpected(CommandError::message("Object selected is not a polyline."));
        }
        return Step::Continue;
      }
      case PeditStep::ConfirmConvert: {
        const auto yes = parse_yes_no(in);
        if (!yes) return std::unexpected(yes.error());
        if (!*yes) return Step::Done;
        if (!current_) return std::unexpected(CommandError::message("No object."));
        auto e = s.entity_snapshot(*current_);
        if (!e) return std::unexpected(e.error());
        auto pl = polyline_from_entity(e->kind);
        if (!pl) return std::unexpected(CommandError::message("Cannot convert."));
        initial_ = pl->vertices;
        if (auto r = s.replace_entity(*current_, *pl); !r) return std::unexpected(r.error());
        step_ = PeditStep::Options;
        return Step::Continue;
      }
      case PeditStep::Options: {
        if (enter) {
          s.set_selection({});
          return Step::Done;
        }
        if (!text) return Step::Continue;
        const auto option = option_of(*text);
        if (!option) return std::unexpected(CommandError::message("Invalid option keyword."));
        return options(s, *option);
      }
      case PeditStep::WidthAll: {
        if (!text) {
          step_ = PeditStep::Options;
          return Step::Continue;
        }
        const auto w = units::parse_distance(doc::trim(*text));
        if (!w || !(*w >= 0)) return std::unexpected(CommandError::message("Requires a non-negative width."));
        if (auto r = apply_single(s, "width", Json{{"width", *w}}); !r) return std::unexpected(r.error());
        for (auto& v : initial_) v.start_width = v.end_width = 0;
        step_ = PeditStep::Options;
        return Step::Continue;
      }
      case PeditStep::JoinSelect: {
        const auto out = join_->feed(s, in);
        if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
        if (join_->selected().empty()) {
          step_ = PeditStep::Options;
          return Step::Continue;
        }
        if (!current_) return std::unexpected(CommandError::message("No polyline."));
        push_single_undo(s);
        auto joined = join(s, *current_, join_->selected(), 0);
        if (!joined) {
          undo_.pop_back();
          return std::unexpected(joined.error());
        }
        s.print(fmt::format("{} segments added to polyline", *joined));
        s.set_selection({*current_});
        step_ = PeditStep::Options;
        return Step::Continue;
      }
    }
    return Step::Continue;
  }

 private:
  StepResult multiple(Session& s) {
    multi_.emplace();
    return multi_->begin(s);
  }

  // Takes the object up; false for a kind PEDIT cannot edit.
  bool take(Session& s, const doc::Entity& e, bool select) {
    const bool convertible = std::holds_alternative<doc::Line>(e.kind) || std::holds_alternative<doc::Arc>(e.kind);
    const auto* pl = std::get_if<doc::LwPolyline>(&e.kind);
    if (!convertible && !pl) return false;
    current_ = e.handle;
    if (pl) initial_ = pl->vertices;
    step_ = pl ? PeditStep::Options : PeditStep::ConfirmConvert;
    if (select) s.set_selection({e.handle});
    return true;
  }

  std::optional<doc::LwPolyline> current_polyline(const Session& s) const {
    const OpenDocument* d = s.current();
    if (!current_ || !d) return std::nullopt;
    const doc::EntityPtr e = d->drawing->entity(*current_);
    const auto* pl = e ? std::get_if<doc::LwPolyline>(&e->kind) : nullptr;
    if (!pl) return std::nullopt;
    return *pl;
  }

  void push_single_undo(const Session& s) {
    const OpenDocument* d = s.current();
    if (!current_ || !d) return;
    if (const doc::EntityPtr e = d->drawing->entity(*current_)) undo_.push_back(e->kind);
  }

  CmdResult<Json> apply_single(Session& s, std::string_view option, const Json& args) {
    if (!current_) return std::unexpected(CommandError::message("No polyline."));
    push_single_undo(s);
    auto r = apply_option(s, *current_, option, args);
    if (!r && !undo_.empty()) undo_.pop_back();
    return r;
  }

  std::optional<doc::LwPolyline> polyline(const Session& s) const override { return current_polyline(s); }
  CmdResult<Json> apply(Session& s, std::string_view option, const Json& args) override {
    return apply_single(s, option, args);
  }
  void record_break_pieces(std::vector<doc::Handle> handles) override {
    breaks_.emplace_back(undo_.size(), std::move(handles));
  }

  StepResult options(Session& s, const std::string& option) {
    CmdResult<Json> r;
    if (option == "join") {
      // A fresh selection: not seeded with the polyline being edited.
      s.set_selection({});
      join_.emplace(s);
      step_ = PeditStep::JoinSelect;
      return Step::Continue;
    }
    if (option == "width") {
      step_ = PeditStep::WidthAll;
      return Step::Continue;
    }
    if (option == "edit vertex") {
      vertex_.begin();
      in_vertex_ = true;
      return Step::Continue;
    }
    if (option == "undo") {
      if (!breaks_.empty() && breaks_.back().first == undo_.size()) {
        auto drawing = s.active_document_mut();
        if (!drawing) return std::unexpected(drawing.error());
        for (auto h : breaks_.back().second) (void)(*drawing)->remove_entity(h);
        breaks_.pop_back();
      }
      if (undo_.empty()) return Step::Continue;
      doc::EntityKind back = std::move(undo_.back());
      undo_.pop_back();
      if (current_)
        if (auto w = s.replace_entity(*current_, std::move(back)); !w) return std::unexpected(w.error());
      return Step::Continue;
    }
    if (option == "decurve") {
      auto pl = current_polyline(s);
      if (!current_) return std::unexpected(CommandError::message("No polyline."));
      if (pl && !initial_.empty()) {
        push_single_undo(s);
        pl->vertices = initial_;
        for (auto& v : pl->vertices) v.bulge = 0;
        if (auto w = s.replace_entity(*current_, *pl); !w) return std::unexpected(w.error());
        return Step::Continue;
      }
      r = apply_single(s, "decurve", Json::object());
    } else if (option == "fit") {
      const auto pl = current_polyline(s);
      r = apply_single(s, "fit", Json{{"tangents", pl ? vertex_.fit_tangents(*pl) : Json::array()}});
    } else if (option == "ltype gen") {
      r = apply_single(s, "ltypegen", Json::object());
    } else {
      r = apply_single(s, option, Json::object());
    }
    if (!r) return std::unexpected(r.error());
    return Step::Continue;
  }

  PeditStep step_ = PeditStep::SelectPolyline;
  std::optional<doc::Handle> current_;
  std::vector<geom::PolyVertex> initial_;
  std::vector<doc::EntityKind> undo_;
  std::optional<cmd::SelectionMachine> join_;
  std::optional<MultiMode> multi_;
  VertexEditor vertex_;
  bool in_vertex_ = false;
  // Objects each vertex Break created, with the length of the undo list just after it.
  std::vector<std::pair<std::size_t, std::vector<doc::Handle>>> breaks_;
};

}  // namespace

std::unique_ptr<Command> make_command() { return std::make_unique<PeditCommand>(); }

}  // namespace engine::pedit
