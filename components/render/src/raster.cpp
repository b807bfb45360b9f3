// Rasterising scenes through Cairo image surfaces.
#include "render/raster.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace render::scene {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

struct Ink {
  double r, g, b, a;
};

Ink ink_of(const ScenePrim& p, const RasterOptions& o) {
  double r = p.rgb[0] / 255.0, g = p.rgb[1] / 255.0, b = p.rgb[2] / 255.0;
  if (p.foreground) {
    const double lum = 0.299 * o.background[0] + 0.587 * o.background[1] + 0.114 * o.background[2];
    r = g = b = lum < 128.0 ? 1.0 : 0.0;
  }
  return {r, g, b, 1.0 - std::min<std::uint8_t>(p.transparency, 90) / 100.0};
}

}  // namespace

RasterView fit_view(const geom::Extents& box, std::uint32_t width, std::uint32_t height, double margin) {
  RasterView v;
  v.width = width;
  v.height = height;
  if (box.is_empty()) return v;
  v.centre = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
  const double w = std::max(box.max.x - box.min.x, 1e-12), h = std::max(box.max.y - box.min.y, 1e-12);
  const double sx = std::max(1.0, width - 2 * margin) / w, sy = std::max(1.0, height - 2 * margin) / h;
  v.scale = std::min(sx, sy);
  return v;
}

std::expected<Pixmap, std::string> rasterize(const Scene& scene, const RasterView& view, const RasterOptions& o) {
  if (view.width == 0 || view.height == 0 || view.width > kMaxRasterSide || view.height > kMaxRasterSide)
    return std::unexpected("image size must be 1 to 16384 pixels a side");
  if (!(view.scale > 0.0) || !std::isfinite(view.scale) || !view.centre.is_finite())
    return std::unexpected("the view's scale and centre must be finite and the scale positive");
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(view.width),
                                             static_cast<int>(view.height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::unexpected("out of memory for the image");
  Context cr(cairo_create(surface.get()));
  cairo_t* c = cr.get();
  cairo_set_source_rgba(c, o.background[0] / 255.0, o.background[1] / 255.0, o.background[2] / 255.0, o.opaque ? 1.0 : 0.0);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  const double s = view.scale, hw = view.width / 2.0, hh = view.height / 2.0;
  auto px = [&](geom::Vec2 p) { return geom::Vec2{hw + (p.x - view.centre.x) * s, hh - (p.y - view.centre.y) * s}; };
  const double reach = 4.0 * (view.width + view.height);
  for (const ScenePrim& p : scene.prims) {
    const Ink ink = ink_of(p, o);
    const double line = std::max<double>(o.min_width, p.width * o.lineweight_factor);
    cairo_set_source_rgba(c, ink.r, ink.g, ink.b, ink.a);
    switch (p.kind) {
      case PrimKind::Stroke: {
        for (std::uint32_t i = 0; i < p.count; ++i) {
          const geom::Vec2 q = px(scene.points[p.first + i]);
          if (i == 0) cairo_move_to(c, q.x, q.y);
          else cairo_line_to(c, q.x, q.y);
        }
        cairo_set_line_width(c, line);
        cairo_stroke(c);
        break;
      }
      case PrimKind::Dot: {
        const geom::Vec2 q = px(scene.points[p.first]);
        cairo_arc(c, q.x, q.y, std::max(0.5, line / 2), 0, 2 * M_PI);
        cairo_fill(c);
        break;
      }
      case PrimKind::XLine: {
        const geom::Vec2 q = px(scene.points[p.first]);
        const geom::Vec2 d = scene.points[p.first + 1];
        const geom::Vec2 dir{d.x, -d.y};
        if (p.ray) cairo_move_to(c, q.x, q.y);
        else cairo_move_to(c, q.x - dir.x * reach, q.y - dir.y * reach);
        cairo_line_to(c, q.x + dir.x * reach, q.y + dir.y * reach);
        cairo_set_line_width(c, line);
        cairo_stroke(c);
        break;
      }
      case PrimKind::Fill:
      case PrimKind::Mask: {
        if (p.kind == PrimKind::Mask)
          cairo_set_source_rgb(c, o.background[0] / 255.0, o.background[1] / 255.0, o.background[2] / 255.0);
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
          const geom::Vec2 a = px(scene.fill_points[p.first + i]), b = px(scene.fill_points[p.first + i + 1]),
                           d = px(scene.fill_points[p.first + i + 2]);
          cairo_move_to(c, a.x, a.y);
          cairo_line_to(c, b.x, b.y);
          cairo_line_to(c, d.x, d.y);
          cairo_close_path(c);
        }
        cairo_fill(c);
        break;
      }
      case PrimKind::Image: break;
    }
  }
  cairo_surface_flush(surface.get());
  Pixmap out;
  out.width = view.width;
  out.height = view.height;
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* dst = &out.rgba[std::size_t{y} * out.width * 4];
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t v = row[x];  // premultiplied ARGB in native byte order
      const std::uint32_t a = v >> 24;
      auto un = [a](std::uint32_t ch) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (ch * 255 + a / 2) / a) : 0); };
      dst[4 * x] = un((v >> 16) & 0xFF);
      dst[4 * x + 1] = un((v >> 8) & 0xFF);
      dst[4 * x + 2] = un(v & 0xFF);
      dst[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Pixmap& pm) {
  if (pm.width == 0 || pm.height == 0 || pm.width > kMaxRasterSide || pm.height > kMaxRasterSide ||
      pm.rgba.size() != std::size_t{pm.width} * pm.height * 4)
    return std::unexpected("the image to encode has no pixels or a wrong size");
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pm.width), static_cast<int>(pm.height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::unexpected("out of memory for the image");
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < pm.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* src = &pm.rgba[std::size_t{y} * pm.width * 4];
    for (std::uint32_t x = 0; x < pm.width; ++x) {
      const std::uint32_t a = src[4 * x + 3];
      auto pre = [a](std::uint32_t ch) { return (ch * a + 127) / 255; };
      row[x] = (a << 24) | (pre(src[4 * x]) << 16) | (pre(src[4 * x + 1]) << 8) | pre(src[4 * x + 2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  std::vector<std::uint8_t> bytes;
  const cairo_status_t st = cairo_surface_write_to_png_stream(
      surface.get(),
      [](void* closure, const unsigned char* d, unsigned int n) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), d, d + n);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  if (st != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string("PNG encoding failed: ") + cairo_status_to_string(st));
  return bytes;
}

}  // namespace render::scene
