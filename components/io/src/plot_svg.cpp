// SVG output: one polyline or path element per primitive, in drawing units with y pointing down.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "io/plot.hpp"
#include "svg/write.hpp"

namespace io::plot {
namespace {

using render::scene::PrimKind;
using render::scene::ScenePrim;

std::string colour(const ScenePrim& p) {
  if (p.foreground) return "rgb(0,0,0)";  // paper is light
  return fmt::format("rgb({},{},{})", p.rgb[0], p.rgb[1], p.rgb[2]);
}

}  // namespace

std::vector<std::uint8_t> write_svg(const PlotPage& page, const doc::Drawing* drawing) {
  const auto& sc = page.scene;
  const double x0 = page.area.min.x, y0 = page.area.max.y;
  const double w = page.area.max.x - page.area.min.x, h = page.area.max.y - page.area.min.y;
  const double mm = page.mm_per_unit();
  const double hairline = 0.1 / mm;  // thinnest line: a tenth of a millimetre on paper
  std::string out;
  out.reserve(256 + sc.points.size() * 24 + sc.fill_points.size() * 24);
  auto it = std::back_inserter(out);
  fmt::format_to(it,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.3f}mm\" height=\"{:.3f}mm\" viewBox=\"0 0 {} {}\">\n"
                 "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
                 page.placed.max.x - page.placed.min.x, page.placed.max.y - page.placed.min.y, w, h);
  auto pt = [&](geom::Vec2 p) { fmt::format_to(it, "{:.6g},{:.6g}", p.x - x0, y0 - p.y); };
  const geom::Extents area = page.area;
  // Runs of primitives of one layer go into a group named after it, so editors can pick layers apart.
  const bool grouped = drawing && sc.prim_layers.size() == sc.prims.size();
  std::uint32_t open_layer = render::scene::kNoLayer;
  bool group_open = false;
  for (std::size_t k = 0; k < sc.prims.size(); ++k) {
    const ScenePrim& p = sc.prims[k];
    if (grouped && (!group_open || sc.prim_layers[k] != open_layer)) {
      if (group_open) out += "</g>\n";
      open_layer = sc.prim_layers[k];
      group_open = true;
      const std::string name = open_layer < drawing->layers.size() ? drawing->layers[open_layer].name : std::string();
      out += "<g data-layer=\"";
      svg::write::escape_attribute_value(out, name);
      out += "\">\n";
    }
    const std::string col = colour(p);
    const double opacity = 1.0 - std::min<int>(p.transparency, 90) / 100.0;
    const std::string alpha = opacity < 1.0 ? fmt::format(" opacity=\"{:.2f}\"", opacity) : std::string();
    switch (p.kind) {
      case PrimKind::Stroke: {
        fmt::format_to(it, "<polyline stroke=\"{}\" stroke-width=\"{:.6g}\"{} points=\"", col,
                       std::max<double>(hairline, p.width / mm), alpha);
        for (std::uint32_t i = 0; i < p.count; ++i) {
          if (i) out.push_back(' ');
          pt(sc.points[p.first + i]);
        }
        out += "\"/>\n";
        break;
      }
      case PrimKind::Dot: {
        const geom::Vec2 q = sc.points[p.first];
        fmt::format_to(it, "<circle cx=\"{:.6g}\" cy=\"{:.6g}\" r=\"{:.6g}\" fill=\"{}\" stroke=\"none\"{}/>\n", q.x - x0,
                       y0 - q.y, hairline, col, alpha);
        break;
      }
      case PrimKind::XLine: {
        // Drawn across the whole exported area.
        const geom::Vec2 b = sc.points[p.first], d = sc.points[p.first + 1];
        const double reach = 2.0 * (std::hypot(w, h) + std::hypot(b.x - area.min.x, b.y - area.min.y));
        const geom::Vec2 from = p.ray ? b : geom::Vec2{b.x - d.x * reach, b.y - d.y * reach};
        fmt::format_to(it, "<polyline stroke=\"{}\" stroke-width=\"{:.6g}\"{} points=\"", col, hairline, alpha);
        pt(from);
        out.push_back(' ');
        pt({b.x + d.x * reach, b.y + d.y * reach});
        out += "\"/>\n";
        break;
      }
      case PrimKind::Fill:
      case PrimKind::Mask: {
        fmt::format_to(it, "<path fill=\"{}\" stroke=\"none\"{} d=\"", p.kind == PrimKind::Mask ? "rgb(255,255,255)" : col,
                       alpha);
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
          out += "M";
          pt(sc.fill_points[p.first + i]);
          out += "L";
          pt(sc.fill_points[p.first + i + 1]);
          out += "L";
          pt(sc.fill_points[p.first + i + 2]);
          out += "Z";
        }
        out += "\"/>\n";
        break;
      }
      case PrimKind::Image: break;
    }
  }
  if (group_open) out += "</g>\n";
  out += "</g>\n</svg>\n";
  return {out.begin(), out.end()};
}

}  // namespace io::plot
