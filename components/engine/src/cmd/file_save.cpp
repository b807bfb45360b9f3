#include <algorithm>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/base64.hpp"
#include "engine/cmd/file_backup.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/file_access.hpp"
#include "engine/session.hpp"
#include "fonts/substitute.hpp"
#include "file_notices.hpp"
#include "file_save.hpp"

namespace engine {

namespace {

using json = nlohmann::ordered_json;
using namespace cmd_detail;

CommandError bad(std::string_view op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

bool drawing_file_name(std::string_view name) {
  const std::string ext = doc::ascii_lower(std::filesystem::path(name).extension().string());
  return ext.empty() || ext == ".dxf" || ext == ".dwg" || ext == ".dwt";
}

// Save options of qsave, saveas and document.bytes.
CmdResult<SaveRequest> parse_save_options(std::string_view op, const json& args) {
  SaveRequest req;
  if (!args.is_object()) return req;
  if (auto v = args.find("version"); v != args.end() && !v->is_null()) {
    std::string text = v->is_string() ? v->get<std::string>() : v->is_number() ? v->dump() : std::string();
    std::string t(doc::trim(text));
    if (t.size() == 5 && (t[0] == 'R' || t[0] == 'r')) t.erase(0, 1);
    static constexpr std::pair<std::string_view, std::string_view> kVersions[] = {
        {"2000", "AC1015"}, {"2004", "AC1018"}, {"2007", "AC1021"},
        {"2010", "AC1024"}, {"2013", "AC1027"}, {"2018", "AC1032"}};
    for (auto [label, name] : kVersions)
      if (t == label || doc::iequals(t, name)) req.acadver = std::string(name);
    if (!req.acadver)
      return std::unexpected(bad(op, fmt::format("unknown version `{}` (use 2000, 2004, 2007, 2010, 2013, 2018)",
                                                 text.substr(0, 40))));
  }
  if (auto v = args.find("binary"); v != args.end() && !v->is_null()) {
    if (!v->is_boolean()) return std::unexpected(bad(op, "`binary` must be true or false"));
    req.binary = v->get<bool>();
  }
  if (auto v = args.find("portableFonts"); v != args.end() && !v->is_null()) {
    if (!v->is_boolean()) return std::unexpected(bad(op, "`portableFonts` must be true or false"));
    req.portable_fonts = v->get<bool>();
  }
  return req;
}

CmdResult<std::string> drawing_bytes(const Session& session, std::string_view op, std::string_view target,
                                     const SaveRequest& req) {
  const auto& hooks = file_hooks();
  if (!hooks.load || !hooks.save) return std::unexpected(bad(op, "file formats are not available in this build"));
  const std::string ext = doc::ascii_lower(std::filesystem::path(target).extension().string());
  if (req.binary && !(ext.empty() || ext == ".dxf")) return std::unexpected(bad(op, "binary applies to DXF files only"));
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const doc::Drawing& drawing = d->block_editor && d->block_editor->outer ? *d->block_editor->outer : *d->drawing;
  // The file gets the Windows fonts; the drawing keeps its own.
  std::optional<doc::Drawing> portable;
  if (req.portable_fonts && drawing_file_name(target)) {
    portable = drawing;
    for (auto& style : portable->text_styles)
      if (auto windows = fonts::substitute_file(style.font)) style.font = *windows;
  }
  auto bytes = hooks.save(portable ? *portable : drawing, target, req);
  if (!bytes) return std::unexpected(bad(op, bytes.error()));
  return std::move(*bytes);
}


}  // namespace

void report_created_folder(Session& session, json& result, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return;
  session.print_owned(fmt::format("Created the folder {}, which did not exist. Check the path if you did not mean to.",
                                  folder->string()));
  result["createdFolder"] = folder->string();
}


namespace {

bool has_extension(std::string_view name, std::initializer_list<std::string_view> exts) {
  const std::string ext = doc::ascii_lower(std::filesystem::path(name).extension().string());
  return std::ranges::find(exts, ext) != exts.end();
}

int notice_version(const Session& session, std::string_view target, const SaveRequest& req) {
  if (req.acadver)
    if (auto i = version_index(*req.acadver)) return *i;
  return version_for_target(session.current(), target);
}

const doc::Drawing& written_drawing(const OpenDocument& d) {
  return d.block_editor && d.block_editor->outer ? *d.block_editor->outer : *d.drawing;
}

// What the written file cannot keep, said after the save: the DWG or DXF losses, then the fonts.
void save_notices(Session& session, json& result, std::string_view target, int version, const NotSavedCounts& dwg,
                  std::optional<bool> portable_fonts) {
  if (has_extension(target, {".dwg", ".dwt"}))
    report_not_saved_in_dwg(session, result, dwg);
  else if (version >= 4 && has_extension(target, {".dxf"}))
    report_not_saved_in_dxf(session, result);
  if (portable_fonts && has_extension(target, {".dxf", ".dwg", ".dwt"})) fonts_check(session, result, *portable_fonts);
}

CmdResult<json> save_to(Session& session, std::string_view op, const std::string& target, const SaveRequest& req,
                        std::optional<bool> portable_fonts) {
  OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const int version = notice_version(session, target, req);
  const NotSavedCounts dwg = not_saved_in_dwg(written_drawing(*d), version);
  if (d->drawing->refedit)
    return std::unexpected(bad(op,
                               "A block reference is being edited in place: finish with REFCLOSE (Save or "
                               "Discard) before saving."));
  // A refused target is told before any encoding work.
  if (auto refusal = file_access::check_write(target)) return std::unexpected(bad("save", *refusal));
  auto bytes = drawing_bytes(session, op, target, req);
  if (!bytes) return std::unexpected(bytes.error());
  std::error_code ec;
  auto absolute = std::filesystem::absolute(target, ec);
  const auto missing = file_access::first_missing_ancestor(ec ? std::filesystem::path(target) : absolute);
  if (drawing_file_name(target) && !missing) {
    if (auto b = back_up_before_save(target); !b)
      return std::unexpected(bad(
          "save", fmt::format("{}: the backup copy could not be written ({}); nothing was saved", target, b.error())));
  }
  if (auto w = file_access::prepare_output_path(target, *bytes); !w)
    return std::unexpected(bad("save", fmt::format("{}: {}", target, w.error())));
  json result{{"bytes", bytes->size()}, {"path", target}};
  // A quick save to the drawing's own file says nothing more.
  if (portable_fonts) report_created_folder(session, result, missing);
  if (drawing_file_name(target)) {
    const bool editing_block = d->block_editor && d->block_editor->outer;
    DrawingPtr written = editing_block ? d->block_editor->outer : d->drawing;
    // A file written at a chosen version makes that the drawing's version, without counting as a change.
    const auto* acadver = written->header.get("ACADVER");
    if (req.acadver && !(acadver && acadver->if_text() && *acadver->if_text() == *req.acadver)) {
      auto changed = std::make_shared<doc::Drawing>(*written);
      changed->header.set_text("ACADVER", *req.acadver);
      written = changed;
      if (editing_block) {
        d->block_editor->outer = written;
      } else {
        d->drawing = written;
      }
    }
    d->saved_drawing = written;
    d->binary = req.binary;
    d->path = target;
    d->title = file_title(target);
    // A save ends an open undo group, as UNDO End would: what was saved is one step to undo.
    d->end_undo_group();
  }
  if (portable_fonts) save_notices(session, result, target, version, dwg, portable_fonts);
  return result;
}

CmdResult<json> qsave_op(Session& session, const json& args) {
  auto req = parse_save_options("qsave", args);
  if (!req) return std::unexpected(req.error());
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::optional<std::string> target;
  if (args.is_object() && args.contains("path") && args["path"].is_string()) target = args["path"].get<std::string>();
  if (!target) target = d->path;
  if (!target) return std::unexpected(bad("qsave", "drawing has no file name yet; use saveas {path}"));
  const std::string ext = doc::ascii_lower(std::filesystem::path(*target).extension().string());
  req->binary = d->binary && (ext.empty() || ext == ".dxf");
  const bool path_given = args.is_object() && args.contains("path") && args["path"].is_string();
  return save_to(session, "qsave", *target, *req, path_given ? std::optional<bool>(false) : std::nullopt);
}

CmdResult<json> saveas_op(Session& session, const json& args) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
    return std::unexpected(bad("saveas", "`path` is required"));
  auto req = parse_save_options("saveas", args);
  if (!req) return std::unexpected(req.error());
  const bool portable = req->portable_fonts;
  const std::string target = args["path"].get<std::string>();
  // The version it is written at is part of the answer, since none given means the drawing's own.
  const int version = notice_version(session, target, *req);
  auto result = save_to(session, "saveas", target, *req, portable);
  if (result && drawing_file_name(target)) {
    (*result)["version"] = version_label(version);
    (*result)["binary"] = req->binary;
    (*result)["portableFonts"] = portable;
  }
  return result;
}

CmdResult<json> document_bytes_op(Session& session, const json& args) {
  auto req = parse_save_options("document.bytes", args);
  if (!req) return std::unexpected(req.error());
  std::string format = "dxf";
  if (args.is_object() && args.contains("format") && args["format"].is_string())
    format = doc::ascii_lower(args["format"].get<std::string>());
  if (format != "dxf") return std::unexpected(bad("document.bytes", fmt::format("unsupported format `{}`", format)));
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const int version = notice_version(session, "drawing.dxf", *req);
  const NotSavedCounts dwg = not_saved_in_dwg(written_drawing(*d), version);
  auto bytes = drawing_bytes(session, "document.bytes", "Drawing.dxf", *req);
  if (!bytes) return std::unexpected(bytes.error());
  json result{{"data", b64_encode(*bytes)}, {"bytes", bytes->size()}};
  save_notices(session, result, "drawing.dxf", version, dwg, std::nullopt);
  return result;
}

}  // namespace

namespace cmd_detail {

CmdResult<json> qsave(Session& session, const json& args) { return qsave_op(session, args); }
CmdResult<json> saveas(Session& session, const json& args) { return saveas_op(session, args); }
CmdResult<json> document_bytes(Session& session, const json& args) { return document_bytes_op(session, args); }

}  // namespace cmd_detail
}  // namespace engine
