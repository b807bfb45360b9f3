// Typed lines holding several answers, and scripts run line by line.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmdline.hpp"
#include "engine/point_input.hpp"
#include "engine/session.hpp"

namespace engine {

namespace cmdline {

Split split_first_input(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && line[start] == '!') ++start;
  if (start < line.size() && line[start] == '(') {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = start; i < line.size(); ++i) {
      const char c = line[i];
      if (in_string) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        const std::size_t end = i + 1;
        if (end == line.size()) return {line, std::nullopt};
        const std::size_t rest = line[end] == ' ' || line[end] == '\t' ? end + 1 : end;
        return {line.substr(0, end), line.substr(rest)};
      }
    }
    return {line, std::nullopt};
  }
  const auto blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return {line, std::nullopt};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

}  // namespace cmdline

namespace {

bool whole_line_prompt(const Prompt& p) { return p.whole_line && !p.radius_entry && !p.selection_set; }

bool lisp_pending(const Session& s) {
  return s.lisp_eval && s.lisp_eval->request.state == InputRequest::State::Pending;
}

// "word {json}" with no command running: the word's operation runs with the object as its arguments.
std::optional<VoidResult> json_form(Session& s, std::string_view text) {
  const std::string_view t = doc::trim(text);
  const auto space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view args = t.substr(space + 1);
  while (!args.empty() && std::isspace(static_cast<unsigned char>(args.front()))) args.remove_prefix(1);
  if (!args.starts_with('{')) return std::nullopt;
  const std::string_view word = t.substr(0, space);
  nlohmann::ordered_json value;
  try {
    value = nlohmann::ordered_json::parse(args);
  } catch (const nlohmann::json::exception& e) {
    return VoidResult(std::unexpected(CommandError::invalid_params(word, e.what())));
  }
  auto r = s.run_command(catalog::resolve_alias(doc::ascii_lower(word)), value);
  if (!r) return VoidResult(std::unexpected(r.error()));
  if (!r->is_null()) s.print(r->dump());
  return VoidResult{};
}

}  // namespace

VoidResult Session::submit_text(std::string_view text, bool script_mode) {
  std::string_view remaining = text;
  for (bool first = true;; first = false) {
    if (!active_command) {
      if (!first && !script_mode) return {};
      if (auto done = json_form(*this, remaining)) return *done;
    } else if (script_mode) {
      if (auto p = current_prompt(); p && whole_line_prompt(*p) && p->keywords.empty())
        return read_point_input(*this, remaining, true);
    }
    const cmdline::Split split = cmdline::split_first_input(remaining);
    VoidResult r;
    if (active_command || lisp_pending(*this)) {
      r = read_point_input(*this, split.first, true);
    } else if (const std::string_view answer = doc::trim(split.first); !answer.empty()) {
      if (answer.starts_with('(') || (answer.size() > 1 && answer.starts_with('!'))) {
        auto value = lisp::eval_text(*this, answer.starts_with('!') ? answer.substr(1) : answer, true, true);
        if (!value) print(value.error().fmt());
      } else {
        r = submit_line(split.first);
      }
    } else {
      r = input_line(input::Enter{});
    }
    if (!r) return r;
    if (!split.rest) return {};
    remaining = *split.rest;
  }
}

VoidResult Session::submit_typed_line(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  if (auto p = current_prompt(); p && whole_line_prompt(*p)) return read_point_input(*this, text, true);
  if (!active_command && !doc::trim(text).empty()) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  }
  return submit_text(text, false);
}

VoidResult Session::run_script(std::string_view text) {
  if (script_running)
    return std::unexpected(
        CommandError::invalid_params("script", "a script is already running; nested scripts are not supported"));
  script_running = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{script_running};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    std::string_view lead = line;
    while (!lead.empty() && std::isspace(static_cast<unsigned char>(lead.front()))) lead.remove_prefix(1);
    if (lead.starts_with(';')) continue;
    if (auto r = submit_text(line, true); !r) return r;
    if (last) break;
  }
  return {};
}

}  // namespace engine
