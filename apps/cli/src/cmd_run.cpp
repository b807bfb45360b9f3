#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/file_commands.hpp"
#include "engine/cmd/sample_drawing.hpp"
#include "engine/file_access.hpp"
#include "engine/utf8.hpp"
#include "io/file_kind.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

struct PreparedStep {
  std::string script;                  // script text, when no command
  const CmdCall* command = nullptr;
};

std::optional<std::uint64_t> current_id(const engine::Session& s) {
  const engine::OpenDocument* d = s.current();
  return d ? std::optional<std::uint64_t>(d->id) : std::nullopt;
}

std::string expand_newlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

CliResult cmd_run(const RunArgs& args, CliOutput& out) {
  engine::Session session;
  for (const auto& o : args.opens) {
    switch (o.kind) {
      case RunOpen::Kind::File:
        if (auto r = open_drawing(session, o.path); !r) return r;
        break;
      case RunOpen::Kind::Sample:
        session.add_document("Bracket", engine::make_sample_drawing());
        break;
      case RunOpen::Kind::Metric:
        engine::new_document(session, true);
        break;
    }
  }
  std::vector<PreparedStep> prepared;
  for (const auto& s : args.steps) {
    switch (s.kind) {
      case RunStep::Kind::Script:
        prepared.push_back({expand_newlines(s.text), nullptr});
        break;
      case RunStep::Kind::ScriptFile: {
        auto text = engine::read_file_limited(s.text, engine::kScriptFileLimit);
        if (!text) return std::unexpected(CliError{fmt::format("{}: {}", shown(s.text), text.error())});
        if (!engine::valid_utf8(*text))
          return std::unexpected(CliError{fmt::format("{}: stream did not contain valid UTF-8", shown(s.text))});
        prepared.push_back({std::move(*text), nullptr});
        break;
      }
      case RunStep::Kind::Cmd:
        prepared.push_back({{}, &s.cmd});
        break;
    }
  }
  if (session.documents.empty()) engine::new_document(session, false);
  const auto snapshot = snapshot_views(session);

  std::optional<doc::Handle> last;
  for (const auto& step : prepared) {
    const auto before = current_id(session);
    if (!step.command) {
      if (auto r = engine::run_script(session, step.script); !r) return std::unexpected(CliError{r.error().fmt()});
      if (current_id(session) != before) last.reset();
      continue;
    }
    auto params = substitute_last(step.command->params, last);
    if (!params)
      return std::unexpected(CliError{fmt::format(
          "--cmd {}: `{{last}}` needs an earlier --cmd in this run to have returned a handle", step.command->id)});
    auto result = session.run_command(step.command->id, *params);
    if (!result) return std::unexpected(CliError{result.error().fmt()});
    if (current_id(session) != before) last.reset();
    const auto harvested = harvest_result(*result, session);
    if (!harvested.empty()) last = harvested.back();
    if (!result->is_null()) out.println(json_text(*result, true));
  }
  for (const auto& line : session.history) out.eprintln(line);
  if (args.save)
    if (auto r = save_drawing_and_report(session, *args.save, std::nullopt, out); !r) return r;
  if (args.export_path) {
    std::optional<WindowRect> window;
    const auto kind = io::file_kind(*args.export_path);
    if (kind == io::FileKind::Png || kind == io::FileKind::Svg || kind == io::FileKind::Pdf) {
      auto w = export_window(session, args.framing, &snapshot);
      if (!w) return std::unexpected(w.error());
      window = *w;
    }
    if (auto r = save_drawing_and_report(session, *args.export_path, window, out); !r) return r;
  }
  return {};
}

}  // namespace cli
