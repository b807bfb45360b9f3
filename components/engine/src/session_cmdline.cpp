// A typed command line: command names, aliases, transparent commands and system-variable names.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/automation.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/block_editor.hpp"
#include "engine/cmdline.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace engine {

namespace {

bool is_prefix_char(char c) { return c == '-' || c == '.' || c == '_'; }

std::string_view strip_leading(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  return s;
}

std::string lower_az(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string upper_az(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

const CatalogEntry* lookup(std::string_view name) { return catalog::find(catalog::resolve_alias(name)); }

}  // namespace

bool Session::is_command_name(std::string_view text) const {
  if (lookup(strip_leading(text, "_."))) return true;
  const std::string bare = lower_az(strip_leading(text, "-._"));
  if (lookup(bare)) return true;
  // LISP-defined commands are found here once the interpreter keeps environments per drawing.
  return false;
}

VoidResult Session::submit_line(std::string_view line) {
  last_relative_polar.reset();
  lisp_pick.reset();
  std::string text(doc::trim(line));
  bool transparent = false;
  if (!text.empty() && text.front() == '\'') {
    transparent = true;
    text.erase(0, 1);
  }
  if (auto latin = greek_layout_to_latin(text); latin && !is_command_name(text)) {
    if (auto replacement = greek_line_fallback(*this, *latin))
      text = *replacement;
    else
      text = *latin;
  }
  const std::string_view typed = strip_leading(text, "_.");
  const std::string bare = lower_az(strip_leading(text, "-._"));
  const CatalogEntry* entry = lookup(typed);
  if (!entry) entry = lookup(bare);

  if (entry) {
    if (auto refusal = automation::allow_list(entry->id))
      return std::unexpected(CommandError::not_available(entry->id, *refusal));
    const bool normal = !transparent || !entry->transparent || !active_command;
    if (normal) {
      if (entry->id == "undo" || entry->id == "u") {
        auto prompt = current_prompt();
        if (prompt && prompt->has_keyword("Undo")) {
          print("Command: " + upper_az(entry->id));
          return input_line(input::Keyword{"Undo"});
        }
      }
      ++command_serial;
      if (active_command) cancel_command();
    } else {
      if (entry->make_command && suspended_command) {
        print("A transparent command is already in progress.");
        return {};
      }
      if (!entry->make_command) {
        print(">>" + entry->title);
        auto r = run_command(entry->id, nullptr);
        if (!r) return std::unexpected(r.error());
        return {};
      }
    }
    return start_entry(*entry, !normal);
  }

  if (!transparent) {
    if (auto fn = lisp_command(bare)) {
      ++command_serial;
      if (active_command) cancel_command();
      last_command = bare;
      print("Command: " + upper_az(bare));
      if (auto r = run_lisp_command(*fn, {}, false); !r) return std::unexpected(r.error());
      return {};
    }
  }
  if (!text.empty() && is_prefix_char(text.front())) return std::unexpected(CommandError::unknown_command(text));
  if (sysvars::getvar(*this, bare)) return run_setvar_line(bare, transparent);
  return std::unexpected(CommandError::unknown_command(text));
}

VoidResult Session::start_entry(const CatalogEntry& entry, bool transparent) {
  if (auto reason = entry.available(*this)) return std::unexpected(CommandError::not_available(entry.id, *reason));
  if (auto reason = block_editor_check(*this, entry.id))
    return std::unexpected(CommandError::not_available(entry.id, *reason));
  print((transparent ? ">>" : "Command: ") + upper_az(entry.id));
  // Only a command that started becomes the one Enter repeats.
  auto started = [&] {
    if (!transparent) last_command = entry.id;
  };
  if (entry.make_command) {
    auto made = GuardedCommand::construct(entry.id, entry.make_command, *this);
    if (!made) return std::unexpected(made.error());
    OpenDocument* d = current();
    if (!d) return std::unexpected(CommandError::no_document());
    started();
    if (transparent) suspended_command = std::move(active_command);
    active_command = ActiveCommand{entry.id, d->selection, std::move(*made), d->drawing};
    window_corner.reset();
    return step_command(std::nullopt);
  }
  if (!entry.built) return std::unexpected(catalog::not_built_error(entry.id));
  started();
  auto r = run_command(entry.id, nullptr);
  if (!r) return std::unexpected(r.error());
  if (r->is_string()) {
    print(r->get<std::string>());
  } else if (r->is_object()) {
    auto it = r->find("message");
    if (it != r->end() && it->is_string()) {
      const std::string& msg = it->get_ref<const std::string&>();
      std::size_t start = 0;
      while (start <= msg.size()) {
        std::size_t end = msg.find('\n', start);
        if (end == std::string::npos) end = msg.size();
        std::string_view l(msg.data() + start, end - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        print(l);
        if (end == msg.size()) break;
        start = end + 1;
      }
    }
  }
  return {};
}

std::optional<lisp::LispValue> Session::lisp_command(std::string_view) const {
  if (lisp_running || !current()) return std::nullopt;
  // LISP environments per drawing come with the interpreter; until then no drawing defines commands.
  return std::nullopt;
}

CmdResult<std::optional<lisp::LispValue>> Session::run_lisp_command(const lisp::LispValue&,
                                                                    const std::vector<lisp::LispValue>&, bool) {
  if (lisp_running) return std::unexpected(CommandError::message("a LISP routine is already running"));
  const OpenDocument* d = current();
  if (!d) return std::unexpected(CommandError::no_document());
  lisp_running = true;
  lisp_undo.clear();
  lisp_redo.clear();
  lisp_baseline = LispBaseline{d->drawing, d->selection};
  lisp_document = d->id;
  lisp_eval.reset();
  // Evaluation itself belongs to the interpreter, which this build does not have yet.
  lisp_running = false;
  return std::unexpected(CommandError::message("the LISP interpreter is not available in this build"));
}

VoidResult Session::run_setvar_line(std::string_view bare, bool transparent) {
  if (auto r = submit_line(transparent ? "'setvar" : "setvar"); !r) return r;
  return input_line(input::Text{upper_az(bare)});
}

}  // namespace engine
