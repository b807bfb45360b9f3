#pragma once
// The handlers of the console program's subcommands and the routines they share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "args.hpp"
#include "doc/drawing.hpp"
#include "engine/session.hpp"
#include "output.hpp"

namespace cli {

CliResult cmd_info(const InfoArgs& args, CliOutput& out);
CliResult cmd_convert(const ConvertArgs& args, CliOutput& out);
CliResult cmd_run(const RunArgs& args, CliOutput& out);
CliResult cmd_commands(const CommandsArgs& args, CliOutput& out);
CliResult cmd_mcp(const McpArgs& args);
CliResult cmd_sample(const SampleArgs& args, CliOutput& out);
CliResult cmd_roundtrip(const RoundtripArgs& args, CliOutput& out);
CliResult cmd_perf(const PerfArgs& args, CliOutput& out);
// Display-list builds of a drawing file's current space at five zoom levels and in full.
CliResult perf_zoom_passes(const std::string& path, CliOutput& out);
// Each text as "not read: <text>".
std::vector<std::string> not_read_notes(const std::vector<std::string>& texts);

// Installs the engine's file hooks (reading and writing drawing files), once per process.
void register_engine_hooks();

// Opens the file in the session through the engine's "open" operation.
CliResult open_drawing(engine::Session& session, const std::string& path);

// The bytes of the drawing for the output path, by its extension.
std::expected<std::string, CliError> export_drawing_bytes(const doc::Drawing& drawing, std::string_view path,
                                                          const std::optional<WindowRect>& window);
// Writes the file, creating missing folders: the topmost folder created, if any.
std::expected<std::optional<std::string>, CliError> write_output_file(const std::string& path, std::string_view bytes);
void report_created_folder(const std::optional<std::string>& folder, CliOutput& out);
// Encodes the current drawing for the path, writes it and reports what was written.
CliResult save_drawing_and_report(engine::Session& session, const std::string& path,
                                  const std::optional<WindowRect>& window, CliOutput& out);

struct ViewSnapshot {
  std::uint64_t id = 0;
  bool has_view = false;
  engine::View view;
};
std::vector<ViewSnapshot> snapshot_views(const engine::Session& session);
// The window an image export shows, from the framing request and, for run, the view snapshot.
std::expected<std::optional<WindowRect>, CliError> export_window(const engine::Session& session,
                                                                 const FramingArgs& framing,
                                                                 const std::vector<ViewSnapshot>* snapshot);

std::optional<std::string> load_notes(const doc::Drawing& drawing, std::string_view input);
std::optional<std::string> drawing_notes(const doc::Drawing& drawing, std::string_view input);

// The floorplan sample: a 30 by 20 feet single-storey plan in inches.
doc::Drawing make_floorplan_drawing();

// {last} substitution and the harvest of handles from command results.
std::optional<nlohmann::ordered_json> substitute_last(const nlohmann::ordered_json& params,
                                                      const std::optional<doc::Handle>& last);
bool is_handle_key(std::string_view key);
std::vector<doc::Handle> harvest_result(const nlohmann::ordered_json& result, const engine::Session& session);

// The path shown with invalid UTF-8 replaced.
std::string shown(std::string_view path);

}  // namespace cli
