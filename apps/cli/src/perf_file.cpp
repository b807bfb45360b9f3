// perf on a drawing file: display-list builds of its current space, zoomed in step by step and in full.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/command_error.hpp"
#include "perf.hpp"
#include "render/scene.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

double span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

// The midpoint without overflow: bounds of one sign cannot overflow their difference.
double middle(double lo, double hi) {
  return std::signbit(lo) == std::signbit(hi) ? lo + (hi - lo) * 0.5 : lo * 0.5 + hi * 0.5;
}

// The build's time, freeing the scene included, and its number of primitives.
std::pair<double, std::size_t> timed_build(const doc::Drawing& d, const std::optional<std::string>& layout,
                                           const render::scene::SceneSettings& settings) {
  std::size_t prims = 0;
  const double ms = perf_time_ms([&] {
    auto scene = render::scene::build(d, layout, settings, false);
    if (scene) prims = scene->prims.size();
  });
  return {ms, prims};
}

render::scene::SceneSettings pass_settings(double chord, double pixel) {
  render::scene::SceneSettings s;
  s.chord_tolerance = chord;
  s.pixel_size = pixel;
  s.show_text = s.show_linetypes = s.show_fills = 1;
  s.show_lineweights = s.show_transparency = 0;
  return s;
}

}  // namespace

CliResult perf_zoom_passes(const std::string& path, CliOutput& out) {
  engine::Session session;
  CliResult opened;
  const double ms = perf_time_ms([&] { opened = open_drawing(session, path); });
  if (!opened) return opened;
  const engine::OpenDocument* doc = session.current();
  if (!doc) return std::unexpected(CliError{engine::CommandError::no_document().fmt()});
  const doc::Drawing& d = *doc->drawing;
  const std::optional<std::string> layout = session.current_layout_name();
  const geom::Extents ext = d.extents(layout);
  const double width = span(ext.min.x, ext.max.x), height = span(ext.min.y, ext.max.y);
  const double r = std::max(width, height);
  if (!(ext.max.x >= ext.min.x) || !(ext.max.y >= ext.min.y) || !std::isfinite(r) || !(r > 0))
    return std::unexpected(CliError{"perf: the drawing is empty"});
  const double cx = middle(ext.min.x, ext.max.x), cy = middle(ext.min.y, ext.max.y);

  out.println(fmt::format("open {:.0f} ms, {} entities, extents {:.1f} x {:.1f}", ms, perf_entity_count(d), width,
                          height));
  out.println(fmt::format("{:>8} {:>10} {:>10}", "zoom", "build ms", "prims"));
  for (int k = 0; k < 5; ++k) {
    const double z = std::pow(4.0, k);
    const double v = r / z;
    const double e = std::clamp(std::floor(std::log2(std::max(v / 1000.0, 1e-300))),
                                double(std::numeric_limits<std::int32_t>::min()),
                                double(std::numeric_limits<std::int32_t>::max()));
    const double s = std::ldexp(1.0, static_cast<int>(e));
    double x0 = std::min(cx - 0.8 * v, cx + 0.8 * v), x1 = std::max(cx - 0.8 * v, cx + 0.8 * v);
    double y0 = std::min(cy - 0.5 * v, cy + 0.5 * v), y1 = std::max(cy - 0.5 * v, cy + 0.5 * v);
    if (x0 <= x1 && y0 <= y1) {
      x0 -= 0.8 * v, x1 += 0.8 * v, y0 -= 0.8 * v, y1 += 0.8 * v;
    }
    auto settings = pass_settings(0.5 * s, 2.0 * s);
    settings.view_window = std::array<double, 4>{x0, y0, x1, y1};
    const auto [build_ms, prims] = timed_build(d, layout, settings);
    out.println(fmt::format("{:>7}x {:>10.1f} {:>10}", static_cast<std::uint64_t>(z), build_ms, prims));
  }
  const auto [full_ms, prims] = timed_build(d, layout, pass_settings(0.001, 0.0));
  out.println(fmt::format("{:>8} {:>10.1f} {:>10}", "full", full_ms, prims));
  return {};
}

}  // namespace cli
