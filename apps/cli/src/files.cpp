#include <filesystem>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/ole_frame.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/file_access.hpp"
#include "engine/utf8.hpp"
#include "io/file_kind.hpp"
#include "io/io.hpp"
#include "io/save.hpp"
#include "subcommands.hpp"

namespace cli {

namespace fs = std::filesystem;

std::string shown(std::string_view path) { return engine::to_utf8_lossy(path); }

void register_engine_hooks() {
  static const bool installed = [] {
    engine::FileHooks hooks;
    hooks.load = [](std::string_view bytes, std::string_view name) -> std::expected<doc::Drawing, std::string> {
      auto loaded = io::load(bytes, name);
      if (!loaded) return std::unexpected(loaded.error().to_string());
      return std::move(loaded->drawing);
    };
    hooks.save = [](const doc::Drawing& drawing, std::string_view name,
                    const engine::SaveRequest& req) -> std::expected<std::string, std::string> {
      io::SaveOptions options;
      options.binary = req.binary;
      options.acadver = req.acadver;
      auto bytes = io::drawing_file_bytes(drawing, name, options);
      if (!bytes) return std::unexpected(bytes.error().to_string());
      return std::move(*bytes);
    };
    engine::install_file_hooks(std::move(hooks));
    return true;
  }();
  (void)installed;
}

CliResult open_drawing(engine::Session& session, const std::string& path) {
  if (!engine::valid_utf8(path))
    return std::unexpected(CliError{fmt::format("{}: the file name is not valid Unicode", shown(path))});
  auto r = session.run_command("open", nlohmann::ordered_json{{"path", path}});
  if (!r) return std::unexpected(CliError{r.error().fmt()});
  return {};
}

std::expected<std::string, CliError> export_drawing_bytes(const doc::Drawing& drawing, std::string_view path,
                                                          const std::optional<WindowRect>& window) {
  io::SaveOptions options;
  if (window) options.window = io::ExportWindow{window->x0, window->y0, window->x1, window->y1};
  auto bytes = io::drawing_file_bytes(drawing, path, options);
  if (!bytes) return std::unexpected(CliError{bytes.error().to_string()});
  return std::move(*bytes);
}

std::expected<std::optional<std::string>, CliError> write_output_file(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) absolute = fs::path(path);
  const auto missing = engine::file_access::first_missing_ancestor(absolute);
  if (auto w = engine::file_access::prepare_output_path(absolute, bytes); !w)
    return std::unexpected(CliError{fmt::format("{}: {}", shown(path), w.error())});
  if (!missing) return std::optional<std::string>();
  return std::optional<std::string>(missing->string());
}

void report_created_folder(const std::optional<std::string>& folder, CliOutput& out) {
  if (folder) out.eprintln(fmt::format("created the folder {}, which did not exist", shown(*folder)));
}

CliResult save_drawing_and_report(engine::Session& session, const std::string& path,
                                  const std::optional<WindowRect>& window, CliOutput& out) {
  const engine::OpenDocument* d = session.current();
  if (!d) return std::unexpected(CliError{engine::CommandError::no_document().fmt()});
  auto bytes = export_drawing_bytes(*d->drawing, path, window);
  if (!bytes) return std::unexpected(bytes.error());
  auto created = write_output_file(path, *bytes);
  if (!created) return std::unexpected(created.error());
  report_created_folder(*created, out);
  out.eprintln(fmt::format("wrote {} ({} bytes)", shown(path), bytes->size()));
  const auto kind = io::file_kind(path);
  if (kind == io::FileKind::Dwg || kind == io::FileKind::Dwt)
    if (auto losses = engine::dwg_save_losses_notice(*d->drawing)) out.eprintln(*losses);
  return {};
}

std::vector<ViewSnapshot> snapshot_views(const engine::Session& session) {
  std::vector<ViewSnapshot> out;
  for (const auto& d : session.documents) {
    ViewSnapshot s;
    s.id = d.id;
    for (const auto& v : d.views) {
      if (!v.layout) {
        s.has_view = true;
        s.view = v.view;
        break;
      }
    }
    out.push_back(s);
  }
  return out;
}

std::expected<std::optional<WindowRect>, CliError> export_window(const engine::Session& session,
                                                                 const FramingArgs& framing,
                                                                 const std::vector<ViewSnapshot>* snapshot) {
  auto current_window = [&]() -> std::expected<std::optional<WindowRect>, CliError> {
    const engine::OpenDocument* d = session.current();
    const engine::View* view = nullptr;
    if (d)
      for (const auto& v : d->views)
        if (!v.layout) {
          view = &v.view;
          break;
        }
    if (!view) return std::unexpected(CliError{"--view current: the drawing has no model-space view"});
    const double half_h = view->height / 2;
    const double half_w = view->height * session.viewport_width_px / std::max(session.viewport_height_px, 1.0) / 2;
    const double xa = view->center.x - half_w, xb = view->center.x + half_w;
    const double ya = view->center.y - half_h, yb = view->center.y + half_h;
    return std::optional<WindowRect>(WindowRect{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)});
  };
  if (framing.window) return std::optional<WindowRect>(*framing.window);
  if (framing.view) {
    if (*framing.view == ViewMode::Extents) return std::optional<WindowRect>();
    return current_window();
  }
  if (!snapshot) return std::optional<WindowRect>();
  const engine::OpenDocument* d = session.current();
  if (!d) return std::optional<WindowRect>();
  const ViewSnapshot* before = nullptr;
  for (const auto& s : *snapshot)
    if (s.id == d->id) before = &s;
  std::optional<ViewSnapshot> now;
  for (const auto& s : snapshot_views(session))
    if (s.id == d->id) now = s;
  if (!before || !now) return std::optional<WindowRect>();
  if (!before->has_view && !now->has_view) return std::optional<WindowRect>();
  if (before->has_view && now->has_view && before->view == now->view) return std::optional<WindowRect>();
  if (!now->has_view) return std::optional<WindowRect>();
  return current_window();
}

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

std::string count_list(const std::map<std::string, std::uint64_t>& counts) {
  std::string out;
  for (const auto& [name, n] : counts) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{}: {}", name, n);
  }
  return out;
}

}  // namespace

std::optional<std::string> load_notes(const doc::Drawing& drawing, std::string_view input) {
  std::uint64_t n = 0;
  for (const auto& [name, count] : drawing.skip_counts) n = saturating_add(n, count);
  if (n == 0) return std::nullopt;
  std::map<std::string, std::uint64_t> sorted(drawing.skip_counts.begin(), drawing.skip_counts.end());
  return fmt::format("{}: {} {} could not be read and are left out ({})", shown(input), n, n == 1 ? "record" : "records",
                     count_list(sorted));
}

std::optional<std::string> drawing_notes(const doc::Drawing& drawing, std::string_view input) {
  std::map<std::string, std::uint64_t> named;
  std::uint64_t total = 0, ole = 0;
  for (const auto& e : drawing.model) {
    const auto* unknown = doc::kind_as<doc::Unknown>(*e);
    if (!unknown) continue;
    if (doc::is_ole2frame(unknown->dxf_type) && doc::extents::ole_frame_corners(unknown->tags)) {
      ole = saturating_add(ole, 1);
    } else {
      auto& n = named[unknown->dxf_type];
      n = saturating_add(n, 1);
      total = saturating_add(total, 1);
    }
  }
  std::string out;
  if (total > 0)
    out = fmt::format("{}: {} {} not drawn ({})", shown(input), total, total == 1 ? "entity" : "entities", count_list(named));
  if (ole > 0) {
    if (!out.empty()) out += '\n';
    out += fmt::format("{}: {} OLE {} shown as the frame only (the OLE content is not drawn)", shown(input), ole,
                       ole == 1 ? "object" : "objects");
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace cli
