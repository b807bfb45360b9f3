// The interactive UNDO and MREDO commands: they turn answers into undo and mredo operations.
#include <charconv>

#include "doc/text_util.hpp"
#include "engine/cmd/edit/undo.hpp"
#include "engine/prompt_keyword.hpp"
#include "engine/session.hpp"

namespace engine::edit {

namespace {

// Digits with an optional leading "+", at least 1.
std::optional<std::uint64_t> positive_whole(std::string_view text) {
  text = doc::trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || n < 1) return std::nullopt;
  return n;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The answer to a prompt: the matched keyword, or the typed text when no keyword matched.
struct Answer {
  std::optional<std::string> keyword;
  std::string text;
  bool from_enter = false;
  bool chosen = false;  // picked as a keyword rather than typed
};

// None: input that is no answer (a point or a pick), or Cancel (flagged).
std::optional<Answer> answer_of(const PromptInput& in, const Prompt& p, bool& cancelled) {
  cancelled = false;
  if (std::holds_alternative<input::Cancel>(in)) {
    cancelled = true;
    return std::nullopt;
  }
  Answer a;
  if (std::holds_alternative<input::Enter>(in)) {
    a.from_enter = true;
    a.text = p.default_value.value_or("");
    a.keyword = match_prompt_keyword(p.keywords, a.text);
    return a;
  }
  if (const auto* k = std::get_if<input::Keyword>(&in)) {
    a.chosen = true;
    a.text = k->text;
  } else if (const auto* t = std::get_if<input::Text>(&in)) {
    a.text = t->text;
  } else {
    return std::nullopt;
  }
  a.keyword = match_prompt_keyword(p.keywords, a.text);
  return a;
}

class UndoCommand : public Command {
 public:
  enum class State : std::uint8_t { Main, Auto, Control, Combine, Layer, BackConfirm };

  std::string_view name() const override { return "UNDO"; }

  Prompt prompt(const Session& s) const override {
    const OpenDocument* d = s.current();
    const bool autoset = d ? d->undo_auto : true;
    const bool combine = d ? d->undo_combine : true;
    const bool layer = d ? d->undo_layer : true;
    const UndoControl control = d ? d->undo_control : UndoControl::All;
    auto options = [](std::string message, std::vector<std::string> keywords, std::string def) {
      Prompt p = Prompt::make(std::move(message), std::move(keywords), false, false, false);
      p.default_value = std::move(def);
      return p;
    };
    switch (effective(s)) {
      case State::Main: {
        std::vector<std::string> kw = control == UndoControl::One
                                          ? std::vector<std::string>{"Control"}
                                          : std::vector<std::string>{"Auto", "Control", "BEgin", "End", "Mark", "Back"};
        Prompt p = Prompt::make("Enter the number of operations to undo", std::move(kw), false, true, true);
        p.default_value = "1";
        return p;
      }
      case State::Auto: return options("Enter UNDO Auto mode", {"ON", "OFF"}, autoset ? "ON" : "OFF");
      case State::Control:
        return options("Enter an UNDO control option", {"All", "None", "One", "Combine", "Layer"}, "All");
      case State::Combine:
        return options("Combine zooms and pans into one undo step?", {"Yes", "No"}, combine ? "Yes" : "No");
      case State::Layer:
        return options("Combine layer property changes into one undo step?", {"Yes", "No"}, layer ? "Yes" : "No");
      case State::BackConfirm: return options("No mark: undo everything?", {"Yes", "No"}, "Yes");
    }
    return Prompt{};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    bool cancelled = false;
    const auto a = answer_of(in, prompt(s), cancelled);
    if (cancelled) return Step::Cancelled;
    if (!a) return Step::Continue;
    const std::string kw = a->keyword.value_or("");
    auto run = [&](Json args) { return finish_with_result(s, run_undo(s, args)); };
    auto yes = [&] { return kw == "Yes"; };
    switch (effective(s)) {
      case State::Main:
        if (kw == "Auto") return go(State::Auto);
        if (kw == "Control") return go(State::Control);
        if (kw == "Back") {
          const bool reachable_mark =
              std::any_of(d->undo_marks.begin(), d->undo_marks.end(), [&](std::size_t m) { return m <= d->undo.size(); });
          if (!reachable_mark) return go(State::BackConfirm);
        }
        if (!kw.empty()) return run(Json{{"mode", lower(kw)}});
        if (a->from_enter || a->chosen) return run(Json{{"count", 1}});
        if (auto n = positive_whole(a->text)) return run(Json{{"count", *n}});
        return std::unexpected(positive_integer_error());
      case State::Auto:
        if (kw.empty()) return std::unexpected(CommandError::message("Enter ON or OFF."));
        return run(Json{{"mode", "auto"}, {"on", kw == "ON"}});
      case State::Control:
        if (kw == "Combine") return go(State::Combine);
        if (kw == "Layer") return go(State::Layer);
        if (kw.empty()) return std::unexpected(CommandError::message("Enter All, None, One, Combine or Layer."));
        return run(Json{{"mode", "control"}, {"control", lower(kw)}});
      case State::Combine:
      case State::Layer:
        if (kw.empty()) return std::unexpected(CommandError::message("Answer Yes or No."));
        return run(Json{{"mode", "control"}, {"control", state_ == State::Combine ? "combine" : "layer"}, {"on", yes()}});
      case State::BackConfirm:
        if (kw.empty()) return std::unexpected(CommandError::message("Answer Yes or No."));
        return run(Json{{"mode", "back"}, {"confirm", yes()}});
    }
    return Step::Done;
  }

 private:
  // Under Control None the command asks for a Control option first.
  State effective(const Session& s) const {
    const OpenDocument* d = s.current();
    if (state_ == State::Main && d && d->undo_control == UndoControl::None) return State::Control;
    return state_;
  }
  StepResult go(State next) {
    state_ = next;
    return Step::Continue;
  }

  State state_ = State::Main;
};

class MredoCommand : public Command {
 public:
  std::string_view name() const override { return "MREDO"; }
  Prompt prompt(const Session&) const override {
    return Prompt::make("Enter number of actions", {"All", "Last"}, false, true, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    std::string text;
    if (const auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
    else if (const auto* t = std::get_if<input::Text>(&in)) text = t->text;
    else return Step::Continue;
    if (!s.current()) return std::unexpected(CommandError::no_document());
    Json args;
    const auto kw = match_prompt_keyword({"All", "Last"}, text);
    if (kw == "All") args = Json{{"all", true}};
    else if (kw == "Last") args = Json{{"count", 1}};
    else if (auto n = positive_whole(text)) args = Json{{"count", *n}};
    else return std::unexpected(positive_integer_error());
    auto r = run_mredo(s, args);
    if (!r) return std::unexpected(r.error());
    if (r->contains("message")) s.print_owned((*r)["message"].get<std::string>());
    return Step::Done;
  }
};

}  // namespace

std::unique_ptr<Command> make_undo_command() { return std::make_unique<UndoCommand>(); }
std::unique_ptr<Command> make_mredo_command() { return std::make_unique<MredoCommand>(); }

}  // namespace engine::edit
