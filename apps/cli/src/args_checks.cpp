#include "args_checks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/utf8.hpp"

namespace cli {

bool is_help_token(const std::string& a) { return a == "--help" || a == "-h"; }

bool asks_help(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--") return false;
    if (is_help_token(a)) return true;
  }
  return false;
}

bool asks_long_help(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--") return false;
    if (a == "--help") return true;
  }
  return false;
}


ParseFailure check_failure(const std::string& message) {
  return {ParseFailure::Kind::Error, fmt::format("{}\nRun with --help for more information.\n", message)};
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool image_extension(const std::string& path) {
  const std::string ext = [&] {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return std::string();
    std::string e = name.substr(dot + 1);
    for (char& c : e)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
  }();
  return ext == "png" || ext == "svg" || ext == "pdf";
}

// Puts run's opens and steps in command-line order, from where each value stood.
void order_run(RunArgs& run, const std::vector<std::string>& args) {
  static const std::vector<std::string> kValued = {"--script", "--script-file", "--cmd",     "--save",      "--export",
                                                   "--window", "--view",        "--config-dir", "--fontalt", "--fontfallback"};
  std::size_t i = 0;
  while (i < args.size() && args[i] != "run") ++i;
  std::vector<std::pair<std::size_t, RunOpen>> opens;
  std::vector<std::pair<std::size_t, RunStep>> steps;
  std::size_t file_k = 0, script_k = 0, script_file_k = 0, cmd_k = 0;
  bool sample_seen = false, metric_seen = false;
  std::size_t sample_pos = 0, metric_pos = 0;
  bool only_positional = false;
  for (++i; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!only_positional && a == "--") {
      only_positional = true;
      continue;
    }
    if (!only_positional && a.starts_with("--")) {
      const auto eq = a.find('=');
      const std::string name = a.substr(0, eq);
      const bool joined = eq != std::string::npos;
      if (name == "--sample") {
        sample_seen = true;
        sample_pos = i;
      } else if (name == "--metric") {
        metric_seen = true;
        metric_pos = i;
      } else if (name == "--script" && script_k < run.script.size()) {
        RunStep s{RunStep::Kind::Script, run.script[script_k++], {}};
        steps.emplace_back(i, std::move(s));
      } else if (name == "--script-file" && script_file_k < run.script_file.size()) {
        RunStep s{RunStep::Kind::ScriptFile, run.script_file[script_file_k++], {}};
        steps.emplace_back(i, std::move(s));
      } else if (name == "--cmd" && cmd_k < run.cmd.size()) {
        RunStep s{RunStep::Kind::Cmd, {}, run.cmd[cmd_k++]};
        steps.emplace_back(i, std::move(s));
      }
      if (!joined && std::find(kValued.begin(), kValued.end(), name) != kValued.end()) ++i;
      continue;
    }
    if (file_k < run.files.size()) opens.emplace_back(i, RunOpen{RunOpen::Kind::File, run.files[file_k++]});
  }
  if (sample_seen) opens.emplace_back(sample_pos, RunOpen{RunOpen::Kind::Sample, {}});
  if (metric_seen) opens.emplace_back(metric_pos, RunOpen{RunOpen::Kind::Metric, {}});
  std::stable_sort(opens.begin(), opens.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::stable_sort(steps.begin(), steps.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [p, o] : opens) run.opens.push_back(std::move(o));
  for (auto& [p, s] : steps) run.steps.push_back(std::move(s));
}

namespace {

// Options that take a value; a separate value may not begin with "-" (it must be joined with "=").
bool takes_value(std::string_view option) {
  static constexpr std::string_view kValued[] = {
      "--window", "--view",       "--script", "--script-file", "--cmd",   "--save",
      "--export", "--config-dir", "--fontalt", "--fontfallback", "--connect", "--automation-read-root",
      "--automation-write-root", "--out", "--tolerance"};
  for (auto v : kValued)
    if (v == option) return true;
  return false;
}

}  // namespace

std::optional<ParseFailure> dash_value(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--") break;
    if (takes_value(args[i]) && args[i + 1].size() > 1 && args[i + 1].front() == '-' &&
        args[i + 1].find_first_not_of("-") != std::string::npos && !args[i + 1].starts_with("--"))
      return check_failure(fmt::format("unexpected argument '{}' found; to pass it as the value of {}, use {}={}",
                                       engine::to_utf8_lossy(args[i + 1]), args[i], args[i],
                                       engine::to_utf8_lossy(args[i + 1])));
  }
  return std::nullopt;
}

// A bad value that came from an environment variable is named by the variable.
void name_environment(ParseFailure& f, const std::vector<std::string>& args) {
  static constexpr std::pair<std::string_view, const char*> kVars[] = {
      {"--config-dir", "VELLMORE_CONFIG_DIR"}, {"--fontalt", "VELLMORE_FONTALT"}, {"--fontfallback", "VELLMORE_FONTFALLBACK"}};
  for (auto [option, var] : kVars) {
    const std::string prefix = std::string(option) + ":";
    if (!f.text.starts_with(prefix) || !std::getenv(var)) continue;
    bool typed = false;
    for (const auto& a : args) typed = typed || a == option || a.starts_with(std::string(option) + "=");
    if (!typed) f.text.replace(0, option.size(), var);
  }
}


}  // namespace cli
