#include "console.hpp"

#include <csignal>
#include <filesystem>
#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "args.hpp"
#include "engine/settings_folder.hpp"
#include "engine/utf8.hpp"
#include "fonts/settings.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

// One line, whatever the error text holds: control characters would break it up or hide it.
std::string one_line(std::string_view text) {
  std::string s = engine::to_utf8_lossy(text);
  for (char& c : s)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) c = ' ';
  return s;
}

bool blank(std::string_view text) {
  for (char c : text)
    if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
  return true;
}

}  // namespace

void Settings::apply() const {
  std::optional<std::filesystem::path> folder;
  if (!config_dir) {
    folder = engine::default_settings_folder();
  } else if (!(engine::valid_utf8(*config_dir) && blank(*config_dir))) {
    folder = std::filesystem::path(*config_dir);
  }
  engine::set_settings_folder(std::move(folder));
  fonts::set_font_alt(fontalt.value_or(std::string()));
  fonts::set_font_fallback(fontfallback.value_or(std::string()));
}

int run_subcommand(const std::vector<std::string>& args, RebrandWriter& out, RebrandWriter& err) {
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  auto parsed = parse_cli(rest);
  if (auto* f = std::get_if<ParseFailure>(&parsed)) {
    const bool to_out = f->kind != ParseFailure::Kind::Error;
    RebrandWriter& w = to_out ? out : err;
    int e = w.write(f->text);
    if (e == 0) e = w.flush();
    const int status = to_out ? 0 : 2;
    if (e != 0 && e != EPIPE) {
      (void)err.write(fmt::format("error: can't write the output: {}\n", std::error_code(e, std::generic_category()).message()));
      return 1;
    }
    return status;
  }
  Cli cli = std::get<Cli>(std::move(parsed));
  register_engine_hooks();
  CliOutput output(out, err);
  CliResult result = std::visit(
      [&](auto& a) -> CliResult {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, InfoArgs>) {
          return cmd_info(a, output);
        } else if constexpr (std::is_same_v<T, ConvertArgs>) {
          a.settings.apply();
          return cmd_convert(a, output);
        } else if constexpr (std::is_same_v<T, RunArgs>) {
          a.settings.apply();
          return cmd_run(a, output);
        } else if constexpr (std::is_same_v<T, CommandsArgs>) {
          return cmd_commands(a, output);
        } else if constexpr (std::is_same_v<T, McpArgs>) {
          a.settings.apply();
          return cmd_mcp(a);
        } else if constexpr (std::is_same_v<T, PerfArgs>) {
          return cmd_perf(a, output);
        } else if constexpr (std::is_same_v<T, SampleArgs>) {
          a.settings.apply();
          return cmd_sample(a, output);
        } else {
          return cmd_roundtrip(a, output);
        }
      },
      cli.command);
  if (!result) {
    // A message of several lines (the strict failures of roundtrip) keeps its line breaks; every
    // other control character is blanked.
    std::string text;
    std::string_view rest = result.error().text;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
      text += one_line(rest.substr(0, nl)) + "\n";
    (void)err.write(fmt::format("error: {}{}\n", text, one_line(rest)));
  }
  output.flush_out();
  return !result || output.failed() ? 1 : 0;
}

int cli_main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--dwg-worker") {
    std::fputs("error: the DWG worker is not available in this build\n", stderr);
    return 1;
  }
  // Standard output carries results only (JSON, JSON lines, MCP replies): every log line goes to
  // standard error.
  spdlog::set_default_logger(spdlog::stderr_color_mt("vellmore-cli"));
  // A reader that goes away must not end the program: writes report the broken pipe instead.
  std::signal(SIGPIPE, SIG_IGN);
  RebrandWriter out(1), err(2);
  std::vector<std::string> args(argv, argv + argc);
  const int status = run_subcommand(args, out, err);
  (void)out.flush();
  (void)err.flush();
  return status;
}

}  // namespace cli
