// The undo, u, redo and mredo operations over the current drawing's undo history.
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/edit/undo.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace engine::edit {

namespace {

constexpr std::size_t kMaxSteps = 1000;

enum class Mode : std::uint8_t { Count, Mark, Back, Begin, End, Auto, Control };

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

CmdResult<Mode> read_mode(const Json& args) {
  if (!args.is_object() || !args.contains("mode") || args["mode"].is_null()) return Mode::Count;
  const auto& m = args["mode"];
  if (m.is_string()) {
    static constexpr std::pair<std::string_view, Mode> kWords[] = {
        {"count", Mode::Count}, {"mark", Mode::Mark}, {"back", Mode::Back},       {"begin", Mode::Begin},
        {"group", Mode::Begin}, {"end", Mode::End},   {"auto", Mode::Auto},       {"control", Mode::Control}};
    const std::string word = lower(m.get<std::string>());
    for (const auto& [w, mode] : kWords)
      if (w == word) return mode;
  }
  return std::unexpected(CommandError::invalid_params("undo", "mode: count, mark, back, begin, end, auto or control"));
}

std::string_view display_name(Mode m) {
  switch (m) {
    case Mode::Mark: return "Mark";
    case Mode::Back: return "Back";
    case Mode::Begin: return "Begin";
    case Mode::End: return "End";
    case Mode::Auto: return "Auto";
    case Mode::Control: return "Control";
    case Mode::Count: break;
  }
  return "Count";
}

// Non-negative integers only; 0 counts as 1, and the run is capped.
std::size_t step_count(const Json& args) {
  if (!args.is_object() || !args.contains("count")) return 1;
  const auto n = ops::whole_value(args["count"]);
  if (!n) return 1;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*n, 1, kMaxSteps));
}

std::string joined(const Json& labels) {
  std::string out;
  for (const auto& l : labels) {
    if (!out.empty()) out += ", ";
    out += l.get<std::string>();
  }
  return out;
}

// Undoes steps while `more` says so; the labels in the order undone, or the first failure.
template <class More>
CmdResult<Json> undo_while(Session& s, More more) {
  Json labels = Json::array();
  while (more()) {
    auto moved = s.undo_one();
    if (!moved) return std::unexpected(moved.error());
    if (!*moved) break;
    labels.push_back(std::move(**moved));
  }
  return labels;
}

CmdResult<Json> undo_count(Session& s, OpenDocument& d, const Json& args) {
  if (d.undo_control == UndoControl::None) return std::unexpected(undo_off_error());
  const std::size_t count = step_count(args);
  d.end_undo_group();
  std::size_t done = 0;
  auto labels = undo_while(s, [&] { return done++ < count; });
  if (!labels) return labels;
  if (labels->empty()) return Json{{"message", "Everything has been undone"}};
  std::string message = joined(*labels);
  return Json{{"undone", std::move(*labels)}, {"message", std::move(message)}};
}

CmdResult<Json> undo_back(Session& s, OpenDocument& d, const Json& args) {
  const bool confirm = param_flag(args, "confirm").value_or(true);
  d.end_undo_group();
  std::erase_if(d.undo_marks, [&](std::size_t m) { return m > d.undo.size(); });
  std::size_t mark = 0;
  if (!d.undo_marks.empty()) {
    mark = d.undo_marks.back();
    d.undo_marks.pop_back();
  } else if (!confirm) {
    return undo_state_result(s, "Nothing undone");
  }
  const std::uint64_t id = d.id;
  auto labels = undo_while(s, [&] {
    const OpenDocument* now = s.current();
    return now && now->id == id && now->undo.size() > mark;
  });
  if (!labels) return std::unexpected(labels.error());
  std::string message = !labels->empty() ? joined(*labels)
                        : mark > 0       ? std::string("Back at the mark")
                                         : std::string("Everything has been undone");
  auto result = undo_state_result(s, std::move(message));
  if (result) (*result)["undone"] = std::move(*labels);
  return result;
}

CmdResult<Json> undo_control(Session& s, OpenDocument& d, const Json& args) {
  const std::string word = lower(ops::arg_str(args, "control").value_or("all"));
  if (word == "all") {
    d.undo_control = UndoControl::All;
    return undo_state_result(s, "UNDO Control All");
  }
  if (word == "none") {
    d.set_undo_control(UndoControl::None);
    return undo_state_result(s, "UNDO Control None: undo is off");
  }
  if (word == "one") {
    d.set_undo_control(UndoControl::One);
    return undo_state_result(s, "UNDO Control One: only the last step can be undone");
  }
  if (word == "combine") {
    d.undo_combine = param_flag(args, "on").value_or(true);
    return undo_state_result(s, "UNDO Control Combine set");
  }
  if (word == "layer") {
    d.undo_layer = param_flag(args, "on").value_or(true);
    return undo_state_result(s, "UNDO Control Layer set");
  }
  return std::unexpected(CommandError::invalid_params("undo", "control: all, none, one, combine or layer"));
}

CmdResult<Json> redo_steps(Session& s, std::size_t count) {
  Json labels = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    auto moved = s.redo_one();
    if (!moved) return std::unexpected(moved.error());
    if (!*moved) break;
    labels.push_back(std::move(**moved));
  }
  std::string message = labels.empty() ? std::string("Nothing to redo") : joined(labels);
  return Json{{"redone", std::move(labels)}, {"message", std::move(message)}};
}

}  // namespace

CmdResult<Json> undo_state_result(const Session& session, std::string message) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  return Json{{"message", std::move(message)},
              {"undoctl", sysvars::undo_control_bits(*d)},
              {"marks", d->usable_undo_marks()}};
}

CommandError undo_off_error() {
  return CommandError::message("Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
}

CommandError positive_integer_error() { return CommandError::message("Requires a positive integer."); }

std::optional<bool> param_flag(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>() != 0;
  if (it->is_string()) {
    const std::string w = lower(it->get<std::string>());
    for (std::string_view yes : {"true", "yes", "on", "y", "1"})
      if (w == yes) return true;
    for (std::string_view no : {"false", "no", "off", "n", "0"})
      if (w == no) return false;
  }
  return std::nullopt;
}

void print_result_message(Session& session, const Json& result) {
  if (!result.is_object()) return;
  auto it = result.find("message");
  if (it == result.end() || !it->is_string()) return;
  std::string_view text = it->get_ref<const std::string&>();
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r') && nl != std::string_view::npos) line.remove_suffix(1);
    session.print_owned(std::string(line));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

StepResult finish_with_result(Session& session, const CmdResult<Json>& result) {
  if (result) {
    if (result->is_object() && result->contains("message") && (*result)["message"].is_string())
      session.print_owned((*result)["message"].get<std::string>());
  } else {
    session.print_owned(result.error().fmt());
  }
  return Step::Done;
}

CmdResult<Json> undo_op(Session& s, const Json& args) {
  if (s.active_command) s.cancel_command();
  return run_undo(s, args);
}

CmdResult<Json> run_undo(Session& s, const Json& args) {
  auto mode = read_mode(args);
  if (!mode) return std::unexpected(mode.error());
  OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const bool needs_all = *mode == Mode::Mark || *mode == Mode::Back || *mode == Mode::Begin || *mode == Mode::End;
  if (needs_all && d->undo_control != UndoControl::All)
    return std::unexpected(CommandError::message(fmt::format("UNDO {} needs UNDO Control All.", display_name(*mode))));
  switch (*mode) {
    case Mode::Count:
      return undo_count(s, *d, args);
    case Mode::Mark:
      d->add_undo_mark();
      return undo_state_result(s, "Mark set");
    case Mode::Back:
      return undo_back(s, *d, args);
    case Mode::Begin: {
      const bool ended = d->end_undo_group();
      d->undo_group = d->undo.size();
      return undo_state_result(s, ended ? "Group ended; new group begun" : "Group begun");
    }
    case Mode::End:
      return undo_state_result(s, d->end_undo_group() ? "Group ended" : "No group to end");
    case Mode::Auto: {
      const auto on = param_flag(args, "on");
      if (!on) return std::unexpected(CommandError::invalid_params("undo", "`on` (true/false) is required for mode auto"));
      d->undo_auto = *on;
      return undo_state_result(s, *on ? "UNDO Auto on" : "UNDO Auto off");
    }
    case Mode::Control:
      return undo_control(s, *d, args);
  }
  return std::unexpected(CommandError::no_document());
}

CmdResult<Json> u_op(Session& s, const Json&) { return undo_op(s, Json::object()); }

CmdResult<Json> redo_op(Session& s, const Json& args) {
  if (s.active_command) s.cancel_command();
  return redo_steps(s, step_count(args));
}

CmdResult<Json> mredo_op(Session& s, const Json& args) {
  if (s.active_command) s.cancel_command();
  return run_mredo(s, args);
}

CmdResult<Json> run_mredo(Session& s, const Json& args) {
  if (args.is_object() && args.contains("all") && args["all"].is_boolean() && args["all"].get<bool>()) {
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    return redo_steps(s, std::max<std::size_t>(1, d->redo.size()));
  }
  return redo_steps(s, step_count(args));
}

}  // namespace engine::edit
