// Building the scene of model space or a layout: entities in parallel chunks, joined in drawing order.
#include <algorithm>
#include <charconv>
#include <cmath>

#include <tbb/parallel_for.h>

#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "render/plot_style.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

struct BuildState {
  const doc::Drawing* drawing = nullptr;
  const SceneSettings* settings = nullptr;
  std::shared_ptr<std::atomic<std::uint64_t>> budget;
  std::shared_ptr<const plot_style::PlotStyleContext> plot_styles;
  bool output_mode = false;
  std::int64_t pdmode = 0;
  double pdsize = 0.0;
  double point_ref_height = 0.0;
  bool paper = false;    // paper space: viewports show model space
  bool own_ids = true;  // primitives carry their entity's handle (not inside viewports)
};

Scene build_space(const BuildState& st, const doc::EntityStore& store, const EmitContext& base, double tol);

double default_tolerance(const geom::Extents& ext) {
  if (ext.is_empty()) return 0.01;
  const double diag = std::hypot(ext.max.x - ext.min.x, ext.max.y - ext.min.y);
  return diag > 0.0 && std::isfinite(diag) ? diag * 1e-4 : 0.01;
}

// What the viewport shows of model space, mapped onto the sheet and cut to the viewport's rectangle.
void emit_viewport(SceneBuilder& b, const BuildState& st, const EmitContext& ctx, const doc::Entity& e,
                   const doc::Viewport& vp) {
  if (vp.id == 1 || !vp.on || !(vp.width > 0.0) || !(vp.height > 0.0) || !(vp.view_height > 0.0)) return;
  const EntityStyle style = entity_style(b, ctx, e);
  if (!entity_drawn(ctx, e, style.layer, style.layer_name)) return;
  const geom::Vec2 c{vp.center.x, vp.center.y};
  const geom::Vec2 lo{c.x - vp.width / 2, c.y - vp.height / 2}, hi{c.x + vp.width / 2, c.y + vp.height / 2};
  const double s = vp.height / vp.view_height;
  const double cs = std::cos(vp.twist) * s, sn = std::sin(vp.twist) * s;
  EmitContext inner;
  inner.drawing = ctx.drawing;
  inner.pick_id = 0;
  inner.frozen_layers = vp.frozen_layers;
  inner.ltscale = ctx.ltscale;
  // paper = c + s·R(twist)·(model − view centre)
  inner.transform = {cs, sn, -sn, cs, 0.0, 0.0};
  inner.transform.e = c.x - (cs * vp.view_center.x - sn * vp.view_center.y);
  inner.transform.f = c.y - (sn * vp.view_center.x + cs * vp.view_center.y);
  BuildState model = st;
  model.paper = false;
  model.own_ids = false;
  const Scene part = build_space(model, ctx.drawing->model, inner, b.chord_tolerance / s);
  // A viewport clipped by an entity shows through that outline, which draws itself as an entity.
  const std::optional<std::uint64_t> clip = vp.clip ? std::optional(vp.clip->value) : std::nullopt;
  if (const auto poly = ClipPolygon::from_entity(*ctx.drawing, e.handle.value, clip)) {
    append_clipped(b.scene, part, *poly);
    return;
  }
  append_clipped(b.scene, part, geom::Extents{lo, hi});
  const geom::Vec2 frame[5] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, lo};
  const std::size_t first = b.scene.prims.size();
  b.push_polyline(ctx, style.color, style.width, frame);
  stamp_layer(b, ctx, style.layer, first);
}

// Whether an entity lies wholly outside the view window. Text boxes are estimated without fonts, so
// every box is widened by half its size (and a little more for points) before it is ruled out;
// entities without a box (infinite lines, empty ones) are kept.
bool outside_window(const doc::Drawing& drawing, const doc::Entity& e, const geom::Affine2& m,
                    const geom::Extents& window, doc::extents::BlockExtentsCache& boxes) {
  const geom::Extents own = doc::extents::kind_extents(drawing, e, 0, false, boxes);
  if (own.is_empty()) return false;
  const geom::Extents box = transformed_box(m, own);
  if (box.is_empty()) return false;
  const double mx = (box.max.x - box.min.x) / 2 + 1e-9 * (1 + std::fabs(box.max.x)),
               my = (box.max.y - box.min.y) / 2 + 1e-9 * (1 + std::fabs(box.max.y));
  const double pad = std::max(mx, my);
  return box.max.x + pad < window.min.x || box.min.x - pad > window.max.x || box.max.y + pad < window.min.y ||
         box.min.y - pad > window.max.y;
}

Scene build_space(const BuildState& st, const doc::EntityStore& store, const EmitContext& base, double tol) {
  const auto& chunks = store.chunks();
  std::optional<geom::Extents> window;
  if (const auto& w = st.settings->view_window) {
    const geom::Extents box{{(*w)[0], (*w)[1]}, {(*w)[2], (*w)[3]}};
    if (!box.is_empty()) window = box;
  }
  std::vector<Scene> parts(chunks.size());
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t i) {
    SceneBuilder b;
    b.settings = st.settings;
    b.budget = st.budget;
    b.budget_limit = st.settings->budget_limit;
    b.chord_tolerance = tol;
    b.output_mode = st.output_mode;
    b.plot_styles = st.plot_styles;
    b.pdmode = st.pdmode;
    b.pdsize = st.pdsize;
    b.point_ref_height = st.point_ref_height;
    doc::extents::BlockExtentsCache boxes;
    for (const doc::EntityPtr& e : chunks[i]->entities) {
      if (st.settings->cancel && st.settings->cancel->load(std::memory_order_relaxed)) break;
      if (window && outside_window(*st.drawing, *e, base.transform, *window, boxes)) continue;
      EmitContext ctx = base;
      ctx.pick_id = st.own_ids ? e->handle.value : 0;
      if (const auto* vp = doc::kind_as<doc::Viewport>(*e); vp && st.paper) {
        emit_viewport(b, st, ctx, *e, *vp);
        continue;
      }
      emit_entity(b, ctx, *e);
    }
    parts[i] = std::move(b.scene);
  });
  Scene out;
  std::size_t prims = 0, points = 0, fills = 0;
  for (const Scene& p : parts) {
    prims += p.prims.size();
    points += p.points.size();
    fills += p.fill_points.size();
  }
  out.prims.reserve(prims);
  out.points.reserve(points);
  out.fill_points.reserve(fills);
  for (const Scene& p : parts) out.append(p);
  return out;
}

// A header real read leniently: a real, a whole number or a number in text; 0 otherwise.
double header_real(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = d.header.get(name);
  if (!v) return 0.0;
  double r = 0.0;
  if (const double* x = v->if_real()) r = *x;
  else if (const std::int64_t* i = v->if_int()) r = static_cast<double>(*i);
  else if (const std::string* t = v->if_text()) {
    const std::string_view s = doc::trim(*t);
    std::from_chars(s.data(), s.data() + s.size(), r);
  }
  return std::isfinite(r) ? r : 0.0;
}

const doc::PaperLayout* find_layout(const doc::Drawing& d, std::string_view name) {
  for (const doc::PaperLayout& l : d.layouts)
    if (l.name == name) return &l;
  return d.layout(name);
}

}  // namespace

std::optional<PaperSheet> layout_paper(const doc::Drawing& drawing, std::string_view layout) {
  const doc::PaperLayout* l = find_layout(drawing, layout);
  if (!l) return std::nullopt;
  const doc::PageSetup& ps = l->page_setup;
  PaperSheet sheet;
  if (ps.paper_mm) {
    sheet.mm_per_unit = *ps.paper_mm ? 1.0 : 25.4;
  } else {
    const doc::HeaderValue* m = drawing.header.get("MEASUREMENT");
    const auto v = m ? m->as_int() : std::nullopt;
    sheet.mm_per_unit = v && *v == 1 ? 1.0 : 25.4;
  }
  double w = ps.width_mm, h = ps.height_mm;
  if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) w = 215.9, h = 279.4;
  if (ps.landscape != (w > h)) std::swap(w, h);
  sheet.width = w / sheet.mm_per_unit;
  sheet.height = h / sheet.mm_per_unit;
  const auto& m = ps.margins_mm;
  const geom::Vec2 lo{m[0] / sheet.mm_per_unit, m[1] / sheet.mm_per_unit};
  const geom::Vec2 hi{sheet.width - m[2] / sheet.mm_per_unit, sheet.height - m[3] / sheet.mm_per_unit};
  if (hi.x > lo.x && hi.y > lo.y && std::isfinite(lo.x + lo.y + hi.x + hi.y)) {
    sheet.printable_min = lo;
    sheet.printable_max = hi;
  } else {
    sheet.printable_min = {0.0, 0.0};
    sheet.printable_max = {sheet.width, sheet.height};
  }
  return sheet;
}

std::expected<Scene, std::string> build(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                        const SceneSettings& settings, bool output_mode) {
  BuildState st;
  st.drawing = &drawing;
  st.settings = &settings;
  st.budget = std::make_shared<std::atomic<std::uint64_t>>(0);
  st.output_mode = output_mode;
  if (settings.plot_style_table) {
    auto table = doc::find_plot_style_table(drawing.plot_style_tables, *settings.plot_style_table);
    if (!table) return std::unexpected("no such plot-style table " + *settings.plot_style_table);
    st.plot_styles = std::make_shared<plot_style::PlotStyleContext>(plot_style::context_new(drawing, std::move(*table)));
  }
  EmitContext ctx;
  ctx.drawing = &drawing;
  if (const doc::HeaderValue* v = drawing.header.get("LTSCALE")) {
    const double* r = v->if_real();
    if (r && *r > 0.0 && std::isfinite(*r)) ctx.ltscale = *r;
  }
  if (const doc::HeaderValue* v = drawing.header.get("PDMODE")) st.pdmode = v->as_int().value_or(0);
  st.pdsize = header_real(drawing, "PDSIZE");
  st.point_ref_height = settings.point_ref_height;
  if (!layout) {
    // The extents cost a pass over the drawing: only taken when the tolerance or the marker size needs them.
    const bool sized_markers = (st.pdmode & 31) >= 2 && (st.pdmode & 31) <= 4;
    const bool need_ref = !(st.point_ref_height > 0.0) && !(st.pdsize > 0.0) && (sized_markers || (st.pdmode & 96));
    const bool need_tol = !(settings.chord_tolerance > 0.0);
    const geom::Extents ext = need_ref || need_tol ? drawing.extents(std::nullopt) : geom::Extents{};
    if (need_ref && !ext.is_empty()) st.point_ref_height = ext.max.y - ext.min.y;
    const double tol = need_tol ? default_tolerance(ext) : settings.chord_tolerance;
    return build_space(st, drawing.model, ctx, tol);
  }
  const doc::PaperLayout* l = find_layout(drawing, *layout);
  if (!l) return std::unexpected("no such layout " + std::string(*layout));
  // Plots of a layout follow its page setup's plot-style table unless the settings name one.
  if (!settings.plot_style_table && output_mode) {
    if (auto table = doc::find_plot_style_table(drawing.plot_style_tables, l->page_setup.plot_style_table))
      st.plot_styles = std::make_shared<plot_style::PlotStyleContext>(plot_style::context_new(drawing, std::move(*table)));
  }
  st.paper = true;
  const PaperSheet sheet = *layout_paper(drawing, l->name);
  if (!(st.point_ref_height > 0.0)) st.point_ref_height = sheet.height;
  // A tenth of a millimetre on paper is finer than any plotter line.
  const double tol = settings.chord_tolerance > 0.0 ? settings.chord_tolerance : 0.05 / sheet.mm_per_unit;
  Scene s = build_space(st, l->entities, ctx, tol);
  s.paper = sheet;
  return s;
}

geom::Extents transformed_box(const geom::Affine2& m, const geom::Extents& box) {
  geom::Extents out;
  if (box.is_empty()) return out;
  for (const geom::Vec2 p : {box.min, geom::Vec2{box.max.x, box.min.y}, box.max, geom::Vec2{box.min.x, box.max.y}})
    out.include_point(m.apply(p));
  return out;
}

std::optional<geom::Extents> window_in_entity(const SceneBuilder& b, const EmitContext& ctx) {
  if (!b.settings || !b.settings->view_window) return std::nullopt;
  const auto& w = *b.settings->view_window;
  const geom::Affine2& m = ctx.transform;
  const double det = m.det();
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return std::nullopt;
  // The inverse of p -> L·p + t is q -> L⁻¹·(q - t).
  const geom::Affine2 inv{m.d / det, -m.b / det, -m.c / det, m.a / det, 0.0, 0.0};
  geom::Affine2 full = inv;
  full.e = -(inv.a * m.e + inv.c * m.f);
  full.f = -(inv.b * m.e + inv.d * m.f);
  const geom::Extents out = transformed_box(full, geom::Extents{{w[0], w[1]}, {w[2], w[3]}});
  if (out.is_empty()) return std::nullopt;
  return out;
}

}  // namespace render::scene
