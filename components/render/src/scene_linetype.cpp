// Linetypes: a polyline split into the dashes, gaps and dots of its pattern.
#include <cmath>

#include "doc/text_util.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

constexpr double kMaxPatternRepeats = 50'000;

}  // namespace

const doc::Linetype* entity_linetype(const EmitContext& ctx, const doc::Entity& e, const doc::Layer* layer) {
  std::string_view name = e.common.linetype;
  if (doc::iequals(name, "ByLayer")) name = layer ? std::string_view(layer->linetype) : "Continuous";
  else if (doc::iequals(name, "ByBlock")) name = ctx.block_linetype;
  if (name.empty() || doc::iequals(name, "Continuous")) return nullptr;
  const doc::Linetype* lt = ctx.drawing->linetype(name);
  return lt && !lt->elements.empty() ? lt : nullptr;
}

void push_dashed(SceneBuilder& b, const EmitContext& ctx, PrimColor c, float width, const doc::Linetype* lt,
                 double scale, std::span<const geom::Vec2> pts) {
  if (!lt || pts.size() < 2 || (b.settings && !b.settings->show_linetypes)) {
    b.push_polyline(ctx, c, width, pts);
    return;
  }
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  const double pattern = lt->pattern_length() * scale;
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) total += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
  const double pixel = b.settings ? b.settings->pixel_size : 0.0;
  if (!(pattern > 1e-12) || pattern < pixel || !(total <= pattern * kMaxPatternRepeats)) {
    b.push_polyline(ctx, c, width, pts);
    return;
  }
  // Walk the polyline and the pattern together; a dash may span several polyline vertices.
  std::vector<geom::Vec2> dash;
  std::size_t seg = 0;
  double seg_pos = 0.0;  // distance into segment `seg`
  auto seg_len = [&](std::size_t i) { return std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y); };
  auto point_at = [&](std::size_t i, double d) {
    const double l = seg_len(i);
    const double f = l > 0.0 ? d / l : 0.0;
    return geom::Vec2{pts[i].x + (pts[i + 1].x - pts[i].x) * f, pts[i].y + (pts[i + 1].y - pts[i].y) * f};
  };
  // Moves `len` along the polyline, recording the points passed when drawing.
  auto advance = [&](double len, bool draw) {
    if (draw) {
      dash.clear();
      dash.push_back(point_at(seg, seg_pos));
    }
    while (seg + 1 < pts.size()) {
      const double left = seg_len(seg) - seg_pos;
      if (len <= left) {
        seg_pos += len;
        if (draw) dash.push_back(point_at(seg, seg_pos));
        break;
      }
      len -= left;
      ++seg;
      seg_pos = 0.0;
      if (draw && seg + 1 < pts.size()) dash.push_back(pts[seg]);
      if (seg + 1 >= pts.size() && draw) dash.push_back(pts.back());
    }
    if (draw) b.push_polyline(ctx, c, width, dash);
  };
  while (seg + 1 < pts.size()) {
    for (const doc::LinetypeElement& el : lt->elements) {
      if (seg + 1 >= pts.size()) break;
      const double len = el.length * scale;
      if (len > 0.0) advance(len, true);
      else if (len < 0.0) advance(-len, false);
      else b.push_dot(ctx, c, point_at(seg, seg_pos));
    }
  }
}

}  // namespace render::scene
