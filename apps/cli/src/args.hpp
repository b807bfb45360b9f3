#pragma once
// The console program's command line: one subcommand with its typed arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace cli {

struct WindowRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
enum class ViewMode : std::uint8_t { Extents, Current };
enum class SampleName : std::uint8_t { Bracket, Floorplan };

struct CmdCall {
  std::string id;
  nlohmann::ordered_json params;
};

struct Settings {
  std::optional<std::string> config_dir;
  std::optional<std::string> fontalt;
  std::optional<std::string> fontfallback;
  void apply() const;
};

struct FramingArgs {
  std::optional<WindowRect> window;
  std::optional<ViewMode> view;
};

struct InfoArgs {
  std::string file;
  bool compact = false;
};

struct ConvertArgs {
  std::string input;
  std::string output;
  FramingArgs framing;
  bool in_place = false;
  Settings settings;
};

struct RunOpen {
  enum class Kind : std::uint8_t { File, Sample, Metric };
  Kind kind = Kind::File;
  std::string path;
};

struct RunStep {
  enum class Kind : std::uint8_t { Script, ScriptFile, Cmd };
  Kind kind = Kind::Script;
  std::string text;  // script text or script file path
  CmdCall cmd;
};

struct RunArgs {
  std::vector<std::string> files;
  bool sample = false;
  bool metric = false;
  std::vector<std::string> script;
  std::vector<std::string> script_file;
  std::vector<CmdCall> cmd;
  std::optional<std::string> save;
  std::optional<std::string> export_path;
  FramingArgs framing;
  bool in_place = false;
  Settings settings;
  std::vector<RunOpen> opens;
  std::vector<RunStep> steps;
};

struct CommandsArgs {
  std::optional<std::string> filter;
  bool compact = false;
};

struct McpArgs {
  std::optional<std::string> connect;
  bool lazy = false;
  bool launch = false;
  std::optional<std::string> automation_read_root;
  std::optional<std::string> automation_write_root;
  Settings settings;
};

struct PerfTarget {
  std::optional<std::uint64_t> count;  // else a file
  std::string path;
};

struct PerfArgs {
  std::optional<PerfTarget> target;
};

struct SampleArgs {
  SampleName name = SampleName::Bracket;
  std::string output;
  Settings settings;
};

struct RoundtripArgs {
  std::optional<std::string> path;
  std::optional<std::string> out;
  bool keep_saved = false;
  bool same_format = false;
  bool no_census = false;
  double tolerance = 1e-6;
};

using CliCommand =
    std::variant<InfoArgs, ConvertArgs, RunArgs, CommandsArgs, McpArgs, PerfArgs, SampleArgs, RoundtripArgs>;

struct Cli {
  CliCommand command;
};

// A failed parse: the rendered text, where it goes and the exit status it asks for.
struct ParseFailure {
  enum class Kind : std::uint8_t { Help, Version, Error };
  Kind kind = Kind::Error;
  std::string text;
};

// Parses the process arguments after the program path.
std::variant<Cli, ParseFailure> parse_cli(const std::vector<std::string>& args);

}  // namespace cli
