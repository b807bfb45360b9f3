// PNG output: the plotted area rasterised at the paper's size and resolution, or at a given pixel size.
#include <algorithm>
#include <cmath>

#include "io/plot.hpp"
#include "render/raster.hpp"

namespace io::plot {

std::expected<std::vector<std::uint8_t>, std::string> write_png(const PlotPage& page, const PlotOptions& options) {
  std::uint32_t w = options.png_width, h = options.png_height;
  const double px_per_mm = (options.dpi > 0.0 && std::isfinite(options.dpi) ? options.dpi : 100.0) / 25.4;
  const double placed_w = page.placed.max.x - page.placed.min.x, placed_h = page.placed.max.y - page.placed.min.y;
  if (w == 0 && h == 0) {
    w = static_cast<std::uint32_t>(std::clamp(std::lround(placed_w * px_per_mm), 1L, 16384L));
    h = static_cast<std::uint32_t>(std::clamp(std::lround(placed_h * px_per_mm), 1L, 16384L));
  } else if (w == 0 || h == 0) {
    // One side given: the other keeps the area's proportions.
    const double ratio = placed_h / placed_w;
    if (w == 0) w = static_cast<std::uint32_t>(std::clamp(std::lround(h / ratio), 1L, 16384L));
    else h = static_cast<std::uint32_t>(std::clamp(std::lround(w * ratio), 1L, 16384L));
  }
  const render::scene::RasterView view = render::scene::fit_view(page.area, w, h, 0.0);
  render::scene::RasterOptions ro;
  ro.min_width = 1.0f;
  // Lineweights keep their paper width: pixels per millimetre on the paper as this image shows it.
  ro.lineweight_factor = options.lineweights ? static_cast<float>(view.scale / page.mm_per_unit()) : 0.0f;
  std::copy(options.background, options.background + 3, ro.background);
  auto pixmap = render::scene::rasterize(page.scene, view, ro);
  if (!pixmap) return std::unexpected(pixmap.error());
  return render::scene::encode_png(*pixmap);
}

}  // namespace io::plot
