#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/base64.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/file_access.hpp"
#include "engine/session.hpp"
#include "file_notices.hpp"

namespace engine {

namespace {

using json = nlohmann::ordered_json;

CommandError bad(std::string message) { return CommandError::invalid_params_owned("export", std::move(message)); }

// What the exported file cannot keep: a DWG file the records its writer can't write, a DXF file of
// 2013 or later the solids whose ACIS data has no store record. Pictures keep nothing to lose.
void export_notices(Session& session, json& result, std::string_view format) {
  const OpenDocument* d = session.current();
  if (format == "dwg" || format == "dwt") {
    if (!d) return;
    const doc::Drawing& drawing = d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing;
    cmd_detail::report_not_saved_in_dwg(session, result,
                                        cmd_detail::not_saved_in_dwg(drawing, cmd_detail::version_for_target(d, "x.dwg")));
  } else if (format == "dxf") {
    if (cmd_detail::version_for_target(d, "x.dxf") >= 4) cmd_detail::report_not_saved_in_dxf(session, result);
  }
}

CmdResult<json> export_op(Session& session, const json& args) {
  const auto& hooks = file_hooks();
  if (!hooks.load || !hooks.save) return std::unexpected(bad("file formats are not available in this build"));
  std::optional<std::string> path;
  if (args.is_object() && args.contains("path") && args["path"].is_string()) path = args["path"].get<std::string>();
  std::string format;
  if (args.is_object() && args.contains("format") && args["format"].is_string()) {
    std::string_view f = doc::trim(args["format"].get_ref<const std::string&>());
    while (!f.empty() && f.front() == '.') f.remove_prefix(1);
    format = doc::ascii_lower(f);
  } else if (path) {
    const std::string ext = std::filesystem::path(*path).extension().string();
    format = doc::ascii_lower(ext.empty() ? ext : ext.substr(1));
  }
  if (format != "dxf" && format != "dwg" && format != "svg" && format != "png" && format != "pdf")
    return std::unexpected(bad("`format` must be dxf, dwg, svg, png or pdf (or give a `path` with one of those extensions)"));
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  auto bytes = hooks.save(*d->drawing, "export." + format, SaveRequest{});
  if (!bytes) return std::unexpected(bad(bytes.error()));
  json result = json::object();
  std::optional<std::filesystem::path> missing;
  if (path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(*path, ec);
    missing = file_access::first_missing_ancestor(ec ? std::filesystem::path(*path) : absolute);
    if (auto refusal = file_access::check_write(*path)) return std::unexpected(bad(*refusal));
    if (auto w = file_access::prepare_output_path(*path, *bytes); !w)
      return std::unexpected(bad(fmt::format("{}: {}", *path, w.error())));
    result["bytes"] = bytes->size();
    result["format"] = format;
    result["message"] = fmt::format("Exported to {}", *path);
    result["path"] = *path;
  } else {
    result["bytes"] = bytes->size();
    result["data"] = b64_encode(*bytes);
    result["format"] = format;
  }
  report_created_folder(session, result, missing);
  export_notices(session, result, format);
  return result;
}

JsonOp fixed_answer(const char* text) {
  return [text](Session&, const json&) -> CmdResult<json> { return std::unexpected(CommandError::message(text)); };
}

CmdResult<json> attach_op(Session& session, const json& args) {
  if (args.is_object() && args.contains("path") && args["path"].is_string()) {
    const std::string path = args["path"].get<std::string>();
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : doc::ascii_lower(path.substr(dot + 1));
    for (const char* image : {"png", "jpg", "jpeg", "bmp", "tif", "tiff"})
      if (ext == image) return session.run_command("imageattach", args);
  }
  return std::unexpected(CommandError::message(
      "ATTACH is not available yet for this file: only raster images (PNG, JPEG, BMP, TIFF; see IMAGEATTACH) can be "
      "attached, PDF/DWF/DGN underlays can't be shown yet"));
}

}  // namespace

namespace cmd {

std::vector<RowBinding> exchange_bindings() {
  std::vector<RowBinding> rows;
  auto row = [&](const char* id, JsonOp op, const char* doc) {
    rows.push_back(RowBinding{.id = id, .run = std::move(op), .make_command = {}, .params_doc = doc, .available = {}});
  };
  row("export", export_op,
      "{path? (else returns base64 `data`), format?: dxf|dwg|svg|png|pdf (default: the path's extension)} \u2192 "
      "{format, bytes, path? | data}");
  row("attach", attach_op, "{path: image file, \u2026} as IMAGEATTACH; other file types are not available yet");
  row("share", fixed_answer("SHARE is not available yet: there is no online service to share through; EXPORT or "
                            "PUBLISH the drawing and send the file"),
      "not available yet");
  row("3dorbit", fixed_answer("3DORBIT is not available yet: Vellmore draws in 2D (plan view) only"), "not available yet");
  return rows;
}

}  // namespace cmd
}  // namespace engine
