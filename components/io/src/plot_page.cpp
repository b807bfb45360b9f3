// Placing a space on paper and choosing the writer.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "io/plot.hpp"
#include "io/save.hpp"
#include "render/paper.hpp"

namespace io::plot {
namespace {

constexpr double kMarginMm = 6.35;

// The area fitted, centred, into the box of paper.
geom::Extents fit_into(const geom::Extents& area, const geom::Extents& room) {
  const double aw = area.max.x - area.min.x, ah = area.max.y - area.min.y;
  const double rw = room.max.x - room.min.x, rh = room.max.y - room.min.y;
  const double k = std::min(rw / aw, rh / ah);
  const geom::Vec2 c{(room.min.x + room.max.x) / 2, (room.min.y + room.max.y) / 2};
  return {{c.x - aw * k / 2, c.y - ah * k / 2}, {c.x + aw * k / 2, c.y + ah * k / 2}};
}

}  // namespace

double PlotPage::mm_per_unit() const {
  const double aw = area.max.x - area.min.x;
  return aw > 0.0 ? (placed.max.x - placed.min.x) / aw : 1.0;
}

std::optional<PlotFormat> format_from_path(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::ranges::transform(ext, ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (ext == ".pdf") return PlotFormat::Pdf;
  if (ext == ".png") return PlotFormat::Png;
  if (ext == ".svg") return PlotFormat::Svg;
  return std::nullopt;
}

std::expected<PlotPage, std::string> prepare_page(const doc::Drawing& drawing, const PlotOptions& options) {
  if (options.window) {
    const auto& w = *options.window;
    if (auto ok = io::check_window(ExportWindow{w[0], w[1], w[2], w[3]}); !ok)
      return std::unexpected(ok.error().to_string());
  }
  if (options.scale && !(std::isfinite(*options.scale) && *options.scale > 0.0))
    return std::unexpected("plot scale must be a positive number of millimetres per drawing unit");
  render::scene::SceneSettings settings;
  settings.show_lineweights = options.lineweights ? 1 : 0;
  auto scene = render::scene::build(drawing, options.layout, settings, true);
  if (!scene) return std::unexpected(scene.error());
  PlotPage page;
  page.scene = std::move(*scene);
  const std::optional<geom::Extents> window =
      options.window ? std::optional(geom::Extents{{(*options.window)[0], (*options.window)[1]},
                                                   {(*options.window)[2], (*options.window)[3]}})
                     : std::nullopt;
  if (const auto& sheet = page.scene.paper) {
    page.paper_w_mm = sheet->width * sheet->mm_per_unit;
    page.paper_h_mm = sheet->height * sheet->mm_per_unit;
    const geom::Extents paper_mm{{0.0, 0.0}, {page.paper_w_mm, page.paper_h_mm}};
    if (window) {
      page.area = *window;
      page.placed = fit_into(page.area, {{sheet->printable_min.x * sheet->mm_per_unit, sheet->printable_min.y * sheet->mm_per_unit},
                                         {sheet->printable_max.x * sheet->mm_per_unit, sheet->printable_max.y * sheet->mm_per_unit}});
    } else {
      page.area = {{0.0, 0.0}, {sheet->width, sheet->height}};
      page.placed = paper_mm;
    }
    return page;
  }
  // Model space goes on the drawing's default paper, turned to suit the drawing's shape.
  const doc::PageSetup setup = render::paper::default_page_setup(drawing);
  page.paper_w_mm = setup.width_mm;
  page.paper_h_mm = setup.height_mm;
  geom::Extents area = window ? *window : page.scene.bounds;
  if (area.is_empty()) return std::unexpected("nothing to plot: model space has no visible geometry");
  if (!window) {
    // A little room around the drawing, and a usable box for a single point or a straight line.
    const double side = std::max({area.max.x - area.min.x, area.max.y - area.min.y, 1e-6});
    const double m = side * 0.01;
    area = {{area.min.x - m, area.min.y - m}, {area.max.x + m, area.max.y + m}};
  }
  page.area = area;
  const bool wide = area.max.x - area.min.x > area.max.y - area.min.y;
  if (wide != (page.paper_w_mm > page.paper_h_mm))
    std::swap(page.paper_w_mm, page.paper_h_mm);
  const geom::Extents room{{kMarginMm, kMarginMm}, {page.paper_w_mm - kMarginMm, page.paper_h_mm - kMarginMm}};
  if (options.scale) {
    // At a set scale the plot keeps its size: from the lower-left corner of the printable area, or
    // centred on it; what does not fit the sheet is cut off by the sheet's edge.
    const double k = *options.scale;
    const double w = (area.max.x - area.min.x) * k, h = (area.max.y - area.min.y) * k;
    const geom::Vec2 at = options.center ? geom::Vec2{(room.min.x + room.max.x - w) / 2, (room.min.y + room.max.y - h) / 2}
                                         : room.min;
    page.placed = {at, {at.x + w, at.y + h}};
    return page;
  }
  page.placed = fit_into(area, room);
  return page;
}

std::expected<std::vector<std::uint8_t>, std::string> plot(const doc::Drawing& drawing, const PlotOptions& options) {
  auto page = prepare_page(drawing, options);
  if (!page) return std::unexpected(page.error());
  switch (options.format.value_or(PlotFormat::Pdf)) {
    case PlotFormat::Svg: return write_svg(*page, &drawing);
    case PlotFormat::Png: return write_png(*page, options);
    case PlotFormat::Pdf: break;
  }
  return write_pdf(*page, &drawing);
}

std::expected<void, std::string> plot_to_file(const doc::Drawing& drawing, const std::filesystem::path& path,
                                              PlotOptions options) {
  if (!options.format) options.format = format_from_path(path);
  if (!options.format) return std::unexpected("cannot plot to " + path.string() + ": use a .pdf, .png or .svg file");
  auto bytes = plot(drawing, options);
  if (!bytes) return std::unexpected(bytes.error());
  // Written beside the target and renamed over it, so a failed write never leaves half a file.
  std::filesystem::path tmp = path;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return std::unexpected("cannot write " + path.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return std::unexpected("cannot write " + path.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace io::plot
