#include "engine/cmd/file_commands.hpp"

#include <atomic>
#include <filesystem>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/base64.hpp"
#include "engine/command.hpp"
#include "engine/file_access.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"
#include "file_save.hpp"
#include "engine/utf8.hpp"

namespace engine {

namespace {

using json = nlohmann::ordered_json;

FileHooks& hooks_slot() {
  static FileHooks hooks;
  return hooks;
}

// The 22 leading bytes of a binary DXF file.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// A JSON number held as a whole number of zero or more.
std::optional<std::size_t> index_value(const json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("index");
  if (it == args.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::size_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::size_t>(it->get<std::int64_t>());
  return std::nullopt;
}

CommandError bad(std::string_view op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

json open_result(const Session& session, std::size_t index, bool with_entities) {
  json out = json::object();
  const OpenDocument* d = index < session.documents.size() ? &session.documents[index] : nullptr;
  if (with_entities) out["entities"] = d ? json(d->entity_count()) : json(nullptr);
  out["index"] = index;
  bool saved_view = false;
  json warnings = json::array();
  if (d) {
    for (const auto& n : d->drawing->notes) warnings.push_back(n);
    if (auto v = d->drawing->header.view())
      saved_view = v->center.is_finite() && std::isfinite(v->size) && v->size > 1e-12;
  }
  out["saved_view"] = saved_view;
  out["warnings"] = std::move(warnings);
  return out;
}

// The bytes behind `path` or `data` of a file operation.
CmdResult<std::pair<std::string, std::optional<std::string>>> file_or_data(std::string_view op, const json& args,
                                                                           std::uint64_t limit) {
  if (args.is_object()) {
    if (auto p = args.find("path"); p != args.end() && p->is_string()) {
      const std::string path = p->get<std::string>();
      if (auto refusal = file_access::check_read(path)) return std::unexpected(bad(op, *refusal));
      auto bytes = read_file_limited(path, limit);
      if (!bytes) return std::unexpected(bad(op, fmt::format("{}: {}", path, bytes.error())));
      return std::pair{std::move(*bytes), std::optional<std::string>(path)};
    }
    if (auto d = args.find("data"); d != args.end() && d->is_string()) {
      auto bytes = b64_decode(d->get_ref<const std::string&>());
      if (!bytes) return std::unexpected(bad(op, "invalid base64"));
      return std::pair{std::move(*bytes), std::optional<std::string>()};
    }
  }
  return std::unexpected(bad(op, "`path` or `data` (base64) is required"));
}

CmdResult<json> open_op(Session& session, const json& args) {
  auto got = file_or_data("open", args, kDrawingFileLimit);
  if (!got) return std::unexpected(got.error());
  auto& [bytes, path] = *got;
  std::string name = path ? *path : std::string("Drawing.dxf");
  if (!path && args.contains("name") && args["name"].is_string()) name = args["name"].get<std::string>();
  auto loaded = load_drawing_bytes(bytes, name, path);
  if (!loaded) return std::unexpected(loaded.error());
  const std::size_t index = add_opened_drawing(session, std::move(*loaded));
  return open_result(session, index, path.has_value());
}

// A template's saved view, else its drawing limits filling the drawing area.
void frame_template_view(const Session& session, OpenDocument& d) {
  const doc::HeaderVars& h = d.drawing->header;
  if (auto saved = h.view(); saved && saved->center.is_finite() && std::isfinite(saved->size) && saved->size > 1e-12) {
    d.set_view(View{saved->center, saved->size, 0.0});
    return;
  }
  const auto* lo = h.get("LIMMIN");
  const auto* hi = h.get("LIMMAX");
  const geom::Vec3* a = lo ? lo->if_point() : nullptr;
  const geom::Vec3* b = hi ? hi->if_point() : nullptr;
  if (!a || !b) return;
  const double w = b->x - a->x, ht = b->y - a->y;
  if (!(w > 0 && ht > 0) || !std::isfinite(w) || !std::isfinite(ht)) return;
  const double height = std::max(ht, w * session.viewport_height_px / std::max(session.viewport_width_px, 1.0));
  d.set_view(View{{a->x + w * 0.5, a->y + ht * 0.5}, height, 0.0});
}

CmdResult<json> new_op(Session& session, const json& args) {
  const json* metric = args.is_object() && args.contains("metric") ? &args["metric"] : nullptr;
  const json* tmpl = args.is_object() && args.contains("template") ? &args["template"] : nullptr;
  if (tmpl && !tmpl->is_null() && !tmpl->is_string())
    return std::unexpected(bad("new", "`template` must be a file path"));
  // Without a template or a measurement asked for, the QNEWTEMPLATE setting names the template.
  std::optional<std::string> chosen;
  if (tmpl && tmpl->is_string()) {
    chosen = tmpl->get<std::string>();
  } else if (!metric || metric->is_null()) {
    if (auto v = sysvars::getvar(session, "QNEWTEMPLATE"); v && v->is_string()) chosen = v->get<std::string>();
  }
  if (chosen) {
    const std::string t(doc::trim(*chosen));
    if (!t.empty() && t != ".") {
      if (auto refusal = file_access::check_read(t)) return std::unexpected(bad("new", *refusal));
      auto bytes = read_file_limited(t, kDrawingFileLimit);
      if (!bytes) return std::unexpected(bad("new", fmt::format("{}: {}", t, bytes.error())));
      auto loaded = load_drawing_bytes(*bytes, t, std::nullopt);
      if (!loaded) return std::unexpected(loaded.error());
      const std::size_t blank = new_document(session, false);
      OpenDocument& d = session.documents[blank];
      auto drawing = std::make_shared<const doc::Drawing>(std::move(loaded->drawing));
      d.drawing = drawing;
      d.saved_drawing = drawing;
      frame_template_view(session, d);
      return json{{"index", blank}, {"template", t}, {"title", d.title}};
    }
  }
  const bool m = metric && metric->is_boolean() ? metric->get<bool>() : session.settings.measureinit;
  const std::size_t index = new_document(session, m);
  json out = json::object();
  out["index"] = index;
  out["title"] = index < session.documents.size() ? json(session.documents[index].title) : json(nullptr);
  return out;
}

void after_list_change(Session& session) {
  if (session.documents.empty()) {
    session.current_document = 0;
  } else if (session.current_document >= session.documents.size()) {
    session.current_document = session.documents.size() - 1;
  }
}

CmdResult<json> close_op(Session& session, const json& args) {
  const std::size_t index = index_value(args).value_or(session.current_document);
  if (index >= session.documents.size()) return std::unexpected(bad("close", "no such drawing"));
  if (session.active_command) session.cancel_command();
  session.documents.erase(session.documents.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < session.current_document) --session.current_document;
  after_list_change(session);
  return json(nullptr);
}

CmdResult<json> closeall_op(Session& session, const json&) {
  if (session.active_command) session.cancel_command();
  session.documents.clear();
  session.current_document = 0;
  return json(nullptr);
}

CmdResult<json> switch_op(Session& session, const json& args) {
  const auto given = index_value(args);
  if (!given) return std::unexpected(bad("document.switch", "`index` is required"));
  const std::size_t index = *given;
  if (index >= session.documents.size()) return std::unexpected(bad("document.switch", "no such drawing"));
  if (session.active_command) session.cancel_command();
  session.current_document = index;
  return json(nullptr);
}

CmdResult<json> script_op(Session& session, const json& args) {
  auto got = file_or_data("script", args, kScriptFileLimit);
  if (!got) return std::unexpected(got.error());
  std::string text = to_utf8_lossy(got->first);
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  if (auto r = run_script(session, text); !r) return std::unexpected(r.error());
  return json{{"lines", lines}};
}


}  // namespace

CmdResult<LoadedDrawing> load_drawing_file(const std::string& path) {
  try {
    if (!valid_utf8(path))
      return std::unexpected(bad("open", fmt::format("{}: the file name is not valid Unicode, so Vellmore can't save "
                                                     "back to it",
                                                     to_utf8_lossy(path))));
    if (auto refusal = file_access::check_read(path)) return std::unexpected(bad("open", *refusal));
    auto bytes = read_file_limited(path, kDrawingFileLimit);
    if (!bytes) return std::unexpected(bad("open", fmt::format("{}: {}", path, bytes.error())));
    return load_drawing_bytes(*bytes, path, path);
  } catch (const std::exception&) {
    return std::unexpected(bad("open", fmt::format("{}: the file could not be read", to_utf8_lossy(path))));
  }
}

CmdResult<json> add_loaded_drawing(Session& session, LoadedDrawing loaded) {
  const std::size_t before = session.documents.size();
  try {
    const std::size_t index = add_opened_drawing(session, std::move(loaded));
    return open_result(session, index, true);
  } catch (const std::exception&) {
    // Nothing half-added stays behind.
    if (session.documents.size() > before)
      session.documents.erase(session.documents.begin() + static_cast<std::ptrdiff_t>(before), session.documents.end());
    after_list_change(session);
    return std::unexpected(CommandError::internal("open", "panic"));
  }
}

void install_file_hooks(FileHooks hooks) { hooks_slot() = std::move(hooks); }
const FileHooks& file_hooks() { return hooks_slot(); }

std::string file_title(std::string_view name) {
  const std::filesystem::path p(name);
  const std::string last = p.filename().string();
  return last.empty() ? std::string(name) : last;
}

CmdResult<LoadedDrawing> load_drawing_bytes(std::string_view bytes, std::string_view name,
                                            std::optional<std::string> path) {
  const auto& hooks = file_hooks();
  if (!hooks.load) return std::unexpected(bad("open", "file formats are not available in this build"));
  auto drawing = hooks.load(bytes, name);
  if (!drawing) return std::unexpected(bad("open", drawing.error()));
  LoadedDrawing out{std::move(*drawing), std::string(name), std::move(path), false};
  out.binary = bytes.size() >= kBinarySentinel.size() && bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel;
  return out;
}

constexpr std::size_t kImageNoteLimit = 1000;

std::size_t add_opened_drawing(Session& session, LoadedDrawing loaded) {
  std::vector<std::string> notes = loaded.drawing.notes;
  const std::size_t index = session.add_document(file_title(loaded.name), std::move(loaded.drawing), loaded.path);
  session.documents[index].binary = loaded.binary;
  for (auto& n : notes) session.print_owned(std::move(n));
  // The drawing opens without its external references: each one says so rather than showing nothing.
  for (const auto& [name, block] : session.documents[index].drawing->blocks)
    if (block->xref_path && name.find('|') == std::string::npos)
      session.print_owned(fmt::format("Xref \"{}\" not loaded: loading external references is not available in this "
                                      "build.",
                                      name));
  // Nor are its raster images read: each image says so once, by its name (its file when it has none).
  std::set<std::string> images;
  auto note_images = [&](const doc::EntityStore& store) {
    for (const auto& e : store)
      if (const auto* img = doc::kind_as<doc::Image>(*e); img && images.size() < kImageNoteLimit)
        images.insert(img->name.empty() ? img->path : img->name);
  };
  const doc::Drawing& opened = *session.documents[index].drawing;
  note_images(opened.model);
  for (const auto& l : opened.layouts) note_images(l.entities);
  for (const auto& [name, block] : opened.blocks) note_images(block->entities);
  for (const auto& name : images)
    session.print_owned(fmt::format("Image {}: raster images are not loaded in this build; its frame is shown.", name));
  return index;
}

std::size_t new_document(Session& session, bool metric) {
  // Titles count up across the process, so two sessions never hand out the same one twice in a row.
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t n = counter.fetch_add(1) + 1;
  if (session.active_command) session.cancel_command();
  doc::Drawing d = metric ? doc::Drawing::new_metric() : doc::Drawing::new_();
  d.header = metric ? doc::HeaderVars::new_metric_drawing() : doc::HeaderVars::new_drawing();
  const std::size_t index = session.add_document(fmt::format("Drawing{}", n), std::move(d));
  View v = metric ? View{{210.0, 148.5}, 297.0, 0.0} : View{{6.0, 4.5}, 10.0, 0.0};
  session.documents[index].set_view(v);
  return index;
}

// Lines go through the session's script reader, so a line after a command name answers that command's
// prompts instead of being read as another command name.
CmdResult<void> run_script(Session& session, std::string_view text) { return session.run_script(text); }

namespace {

// SCRIPT typed at the command line: asks for the file and runs it.
class ScriptCommand final : public Command {
 public:
  std::string_view name() const override { return "SCRIPT"; }
  Prompt prompt(const Session&) const override {
    // File names may hold blanks: the whole line is the answer.
    Prompt p = Prompt::make("Enter name of script file", {}, false, false, true);
    p.whole_line = 1;
    return p;
  }
  StepResult input(Session& session, const PromptInput& in) override {
    const auto* text = std::get_if<input::Text>(&in);
    const std::string path = text ? std::string(doc::trim(text->text)) : std::string();
    if (path.empty()) return Step::Done;
    auto r = session.run_command("script", json{{"path", path}});
    if (!r) session.print(r.error().kind == CommandError::Kind::InvalidParams ? r.error().text : r.error().fmt());
    return Step::Done;
  }
};

}  // namespace

namespace cmd {

std::vector<RowBinding> file_bindings() {
  std::vector<RowBinding> rows;
  auto row = [&](const char* id, JsonOp op, const char* doc) {
    rows.push_back(RowBinding{.id = id, .run = std::move(op), .make_command = {}, .params_doc = doc, .available = {}});
  };
  row("new", new_op,
      "{metric?: bool (default MEASUREINIT), template?: path to a .dwt/.dxf template (\".\" for none; default "
      "QNEWTEMPLATE)}");
  row("open", open_op, "{path} | {data: base64, name} \u2192 {index, entities?, warnings: what reading left out}");
  row("close", close_op, "{index?}");
  row("closeall", closeall_op, "");
  row("qsave", cmd_detail::qsave, "{path?}");
  row("saveas", cmd_detail::saveas,
      "{path, version?: 2000|2004|2007|2010|2013|2018, binary?: bool, portableFonts?: bool (Windows fonts for Linux "
      "ones, in this file)}");
  row("document.switch", switch_op, "{index}");
  row("document.bytes", cmd_detail::document_bytes,
      "{format?: dxf, version?: 2000\u20262018, binary?: bool, portableFonts?: bool} \u2192 {data: base64}");
  row("script", script_op, "{path: script (.scr) file} | {data: base64} \u2192 {lines}");
  rows.back().make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<ScriptCommand>();
  };
  return rows;
}

}  // namespace cmd
}  // namespace engine
