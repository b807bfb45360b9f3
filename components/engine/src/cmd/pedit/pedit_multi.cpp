// PEDIT's Multiple mode: one option at a time over a list of polylines, lines and arcs.
#include "engine/cmd/pedit/pedit_multi.hpp"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::pedit {

namespace {

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
  if (const auto* k = std::get_if<input::Keyword>(&in)) return k->text;
  return std::nullopt;
}

bool convertible(const doc::EntityKind& kind) {
  return std::holds_alternative<doc::Line>(kind) || std::holds_alternative<doc::Arc>(kind);
}

}  // namespace

std::optional<std::string> option_of(std::string_view answer) {
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {"c", "close"}, {"o", "open"},    {"j", "join"},      {"w", "width"},   {"e", "edit vertex"}, {"f", "fit"},
      {"s", "spline"}, {"d", "decurve"}, {"l", "ltype gen"}, {"r", "reverse"}, {"u", "undo"}};
  const std::string a = doc::ascii_lower(doc::trim(answer));
  for (const auto& [letter, name] : kForms)
    if (a == letter || a == name) return std::string(name);
  return std::nullopt;
}

CmdResult<bool> parse_yes_no(const PromptInput& in) {
  if (std::holds_alternative<input::Enter>(in)) return true;
  const auto t = typed(in);
  const std::string a = t ? doc::ascii_lower(doc::trim(*t)) : std::string();
  if (a == "y" || a == "yes") return true;
  if (a == "n" || a == "no") return false;
  return std::unexpected(CommandError::message("Enter Yes or No."));
}

StepResult MultiMode::begin(Session& s) {
  step_ = Step::Select;
  selection_.emplace(s);
  if (selection_->done() && !selection_->selected().empty()) return take_selection(s, selection_->selected());
  s.set_selection({});
  return engine::Step::Continue;
}

Prompt MultiMode::prompt() const {
  switch (step_) {
    case Step::Select:
      return Prompt::make(selection_ && selection_->remove_mode() ? "Remove objects" : "Select objects", {}, true,
                          false, false, true);
    case Step::Convert: {
      Prompt p = Prompt::make("Convert Lines and Arcs to polylines", {"Yes", "No"}, false, false, false);
      p.default_value = "Y";
      return p;
    }
    case Step::Options:
      return Prompt::make("Enter an option",
                          {"Close", "Open", "Join", "Width", "Fit", "Spline", "Decurve", "Ltype gen", "Reverse", "Undo"},
                          false, false, false);
    case Step::Width: return Prompt::make("Specify new width for all segments", {}, false, true, false);
    case Step::Fuzz: {
      Prompt p = Prompt::make("Enter fuzz distance", {}, false, true, false);
      p.default_value = "0.0000";
      return p;
    }
  }
  return Prompt{};
}

StepResult MultiMode::input(Session& s, const PromptInput& in) {
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto* text = std::get_if<input::Text>(&in);
  switch (step_) {
    case Step::Select: {
      if (!selection_) selection_.emplace(s);
      const auto out = selection_->feed(s, in);
      if (out == cmd::SelectionMachine::Outcome::KeepGoing) return engine::Step::Continue;
      if (selection_->selected().empty()) return engine::Step::Done;
      return take_selection(s, selection_->selected());
    }
    case Step::Convert: {
      auto yes = parse_yes_no(in);
      if (!yes) return std::unexpected(yes.error());
      return convert(s, *yes);
    }
    case Step::Options: {
      if (enter) {
        s.set_selection({});
        return engine::Step::Done;
      }
      const auto t = typed(in);
      if (!t) return engine::Step::Continue;
      const auto option = option_of(*t);
      if (!option || *option == "edit vertex") return std::unexpected(CommandError::message("Invalid option keyword."));
      return options(s, *option);
    }
    case Step::Width: {
      if (!text) return go(Step::Options);
      const auto w = units::parse_distance(doc::trim(text->text));
      if (!w || !(*w >= 0)) return std::unexpected(CommandError::message("Requires a non-negative width."));
      if (auto r = apply(s, "width", nlohmann::ordered_json{{"width", *w}}); !r) return std::unexpected(r.error());
      for (auto& [h, frame] : frames_)
        for (auto& v : frame) v.start_width = v.end_width = 0;
      return go(Step::Options);
    }
    case Step::Fuzz: {
      double fuzz = 0;
      if (text) {
        const auto f = units::parse_distance(doc::trim(text->text));
        if (!f || !std::isfinite(*f) || *f < 0)
          return std::unexpected(CommandError::message("Requires a non-negative distance."));
        fuzz = *f;
      }
      return join_all(s, fuzz);
    }
  }
  return engine::Step::Continue;
}

StepResult MultiMode::take_selection(Session& s, const std::vector<doc::Handle>& handles) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  list_.clear();
  bool lines = false;
  for (auto h : handles) {
    if (!d->drawing->space_of(h) || s.entity_locked(h)) continue;
    const doc::EntityPtr e = d->drawing->entity(h);
    if (!e || !(convertible(e->kind) || std::holds_alternative<doc::LwPolyline>(e->kind))) continue;
    lines = lines || convertible(e->kind);
    list_.push_back(h);
  }
  if (list_.empty()) {
    s.print("No polylines, lines or arcs selected.");
    return engine::Step::Done;
  }
  s.set_selection(list_);
  return go(lines ? Step::Convert : Step::Options);
}

StepResult MultiMode::convert(Session& s, bool yes) {
  std::vector<doc::Handle> kept;
  for (auto h : list_) {
    const OpenDocument* d = s.current();
    const doc::EntityPtr e = d ? d->drawing->entity(h) : nullptr;
    if (!e) continue;
    if (std::holds_alternative<doc::LwPolyline>(e->kind)) {
      kept.push_back(h);
    } else if (yes && convertible(e->kind)) {
      auto pl = polyline_from_entity(e->kind);
      if (!pl) continue;
      if (auto r = s.replace_entity(h, *pl); !r) return std::unexpected(r.error());
      kept.push_back(h);
    }
  }
  list_ = std::move(kept);
  if (list_.empty()) {
    s.print("No polylines to edit.");
    return engine::Step::Done;
  }
  s.set_selection(list_);
  return go(Step::Options);
}

StepResult MultiMode::options(Session& s, const std::string& option) {
  CmdResult<void> r;
  if (option == "width") return go(Step::Width);
  if (option == "join") return go(Step::Fuzz);
  if (option == "undo") return undo(s);
  if (option == "fit" || option == "spline") {
    r = apply_keeping_frame(s, option);
  } else if (option == "decurve") {
    r = decurve(s);
  } else if (option == "ltype gen") {
    bool on = false;
    if (const OpenDocument* d = s.current(); d && !list_.empty())
      if (const doc::EntityPtr e = d->drawing->entity(list_.front())) {
        const auto* pl = std::get_if<doc::LwPolyline>(&e->kind);
        on = pl ? !pl->plinegen : true;
      }
    r = apply(s, "ltypegen", nlohmann::ordered_json{{"on", on}});
  } else {
    r = apply(s, option, nlohmann::ordered_json::object());
  }
  if (!r) return std::unexpected(r.error());
  return engine::Step::Continue;
}

StepResult MultiMode::join_all(Session& s, double fuzz) {
  push_undo(s);
  prune(s);
  std::vector<doc::Handle> work = list_;
  const std::size_t n = work.size();
  std::vector<doc::Handle> result;
  while (!work.empty()) {
    const doc::Handle h = work.front();
    work.erase(work.begin());
    auto e = s.entity_snapshot(h);
    if (!e) return std::unexpected(e.error());
    const auto* pl = std::get_if<doc::LwPolyline>(&e->kind);
    if (pl && !pl->closed && !work.empty()) {
      auto joined = join(s, h, work, fuzz);
      if (!joined) return std::unexpected(joined.error());
      if (*joined > 0) frames_.erase(h);
      prune_list(s, work);
    }
    result.push_back(h);
  }
  s.print(fmt::format("{} segments added to polyline", n - result.size()));
  list_ = std::move(result);
  s.set_selection(list_);
  return go(Step::Options);
}

void MultiMode::push_undo(const Session& s) {
  const OpenDocument* d = s.current();
  if (!d) return;
  if (undo_.size() == kUndoLimit) undo_.pop_front();
  undo_.push_back({d->drawing, list_, frames_});
}

void MultiMode::prune_list(const Session& s, std::vector<doc::Handle>& list) {
  const OpenDocument* d = s.current();
  if (!d) {
    list.clear();
    return;
  }
  std::erase_if(list, [&](doc::Handle h) { return !d->drawing->space_of(h); });
}

void MultiMode::prune(const Session& s) { prune_list(s, list_); }

CmdResult<void> MultiMode::apply(Session& s, std::string_view option, const nlohmann::ordered_json& args) {
  push_undo(s);
  prune(s);
  for (auto h : list_)
    if (auto r = apply_option(s, h, option, args); !r) return std::unexpected(r.error());
  return {};
}

CmdResult<void> MultiMode::apply_keeping_frame(Session& s, std::string_view option) {
  if (const OpenDocument* d = s.current())
    for (auto h : list_) {
      if (frames_.contains(h)) continue;
      const doc::EntityPtr e = d->drawing->entity(h);
      if (const auto* pl = e ? std::get_if<doc::LwPolyline>(&e->kind) : nullptr) frames_[h] = pl->vertices;
    }
  return apply(s, option, nlohmann::ordered_json::object());
}

CmdResult<void> MultiMode::decurve(Session& s) {
  if (auto r = apply(s, "decurve", nlohmann::ordered_json::object()); !r) return r;
  for (auto h : list_) {
    const auto frame = frames_.find(h);
    const OpenDocument* d = s.current();
    const doc::EntityPtr e = d ? d->drawing->entity(h) : nullptr;
    const auto* pl = e ? std::get_if<doc::LwPolyline>(&e->kind) : nullptr;
    if (frame == frames_.end() || !pl) continue;
    doc::LwPolyline back = *pl;
    back.vertices = frame->second;
    for (auto& v : back.vertices) v.bulge = 0;
    if (auto r = s.replace_entity(h, std::move(back)); !r) return std::unexpected(r.error());
  }
  return {};
}

StepResult MultiMode::undo(Session& s) {
  if (undo_.empty()) {
    s.print("Nothing to undo.");
    return engine::Step::Continue;
  }
  Snapshot back = std::move(undo_.back());
  undo_.pop_back();
  OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  if (d->drawing != back.drawing) ++d->revision;
  d->drawing = std::move(back.drawing);
  list_ = std::move(back.list);
  frames_ = std::move(back.frames);
  s.set_selection(list_);
  return engine::Step::Continue;
}

}  // namespace engine::pedit
