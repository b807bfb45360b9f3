#pragma once
// Creating, opening, closing and switching drawings, running script files and saving: the file rows
// of the catalogue. The engine has no file-format code of its own: the program installs the hooks
// that turn bytes into drawings and drawings into bytes.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/catalog.hpp"
#include "engine/command_error.hpp"

namespace engine {

class Session;

struct LoadedDrawing {
  doc::Drawing drawing;
  std::string name;
  std::optional<std::string> path;
  bool binary = false;  // the bytes began with the binary DXF sentinel
};

// Save options of a target: binary DXF, and the version as its ACADVER name (none: the drawing's).
struct SaveRequest {
  bool binary = false;
  std::optional<std::string> acadver;
  bool portable_fonts = false;  // write Windows fonts in place of those that have one (the drawing keeps its own)
};

struct FileHooks {
  // Bytes and the name they were opened under -> the drawing, or the error text.
  std::function<std::expected<doc::Drawing, std::string>(std::string_view bytes, std::string_view name)> load;
  // A drawing and a target name -> the bytes of that file by the name's extension, or the error text.
  std::function<std::expected<std::string, std::string>(const doc::Drawing&, std::string_view name,
                                                        const SaveRequest&)>
      save;
};

// Installed once by the program at start-up, before any drawing is opened.
void install_file_hooks(FileHooks hooks);
const FileHooks& file_hooks();

// What a DWG file of the drawing's own version (2018 when it names none) will not hold: the records
// its writer cannot write and the fonts without a Windows replacement; none when nothing is lost.
std::optional<std::string> dwg_save_losses_notice(const doc::Drawing& drawing);

// The last component of the name, or the whole name when it has none.
std::string file_title(std::string_view name);

// Reads the bytes through the load hook; does not touch the session.
CmdResult<LoadedDrawing> load_drawing_bytes(std::string_view bytes, std::string_view name,
                                            std::optional<std::string> path);
// The interface's road to a file, first half, on any thread: the named file read and opened.
CmdResult<LoadedDrawing> load_drawing_file(const std::string& path);
// Second half, on the session's thread: the drawing added as the current one; the open result.
CmdResult<nlohmann::ordered_json> add_loaded_drawing(Session& session, LoadedDrawing loaded);

// Adds the drawing as the current document and prints its load notes; returns its index.
std::size_t add_opened_drawing(Session& session, LoadedDrawing loaded);
// A new empty drawing ("Drawing<n>"), made current; returns its index.
std::size_t new_document(Session& session, bool metric);

// Runs script text line by line as typed input; comment lines (";") are skipped and the first
// failing line stops the script.
CmdResult<void> run_script(Session& session, std::string_view text);

// After a write that had to create folders: the notice in the history and `createdFolder`.
void report_created_folder(Session& session, nlohmann::ordered_json& result,
                           const std::optional<std::filesystem::path>& folder);

namespace cmd {
// new, open, close, closeall, qsave, saveas, document.switch, document.bytes and script.
std::vector<RowBinding> file_bindings();
// export, share, 3dorbit and attach.
std::vector<RowBinding> exchange_bindings();
}  // namespace cmd

}  // namespace engine
