#pragma once
// How an entity looks under its context: its effective layer, colour, width and transparency.
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/drawing.hpp"
#include "render/scene.hpp"

namespace render::scene {

struct EntityStyle {
  const doc::Layer* layer = nullptr;
  std::string_view layer_name;
  PrimColor color;
  float width = 0.0f;
  std::uint8_t transparency = 0;
};

// Layer "0" inside a block takes the enclosing reference's layer.
std::string_view effective_layer(const EmitContext& ctx, const doc::Entity& e);
// Whether the entity is drawn at all: visible, not hidden, its layer on, thawed and not frozen in the viewport.
bool entity_drawn(const EmitContext& ctx, const doc::Entity& e, const doc::Layer* layer, std::string_view layer_name);
PrimColor prim_color(doc::Color c, const doc::Layer* layer, const EmitContext& ctx);
// Output mode: records the layer's table index for the primitives pushed from `first` on.
void stamp_layer(SceneBuilder& b, const EmitContext& ctx, const doc::Layer* layer, std::size_t first);
EntityStyle entity_style(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e);

// The arc of a bulged polyline segment from p to q; none for a straight one.
struct BulgeArc {
  geom::Vec2 centre;
  double radius = 0.0, start = 0.0, sweep = 0.0;
  std::size_t segments(double tol) const;
  // Point j of n chords.
  geom::Vec2 at(std::size_t j, std::size_t n) const;
};
std::optional<BulgeArc> bulge_arc(geom::Vec2 p, geom::Vec2 q, double bulge);
// Triangles of a polyline drawn with widths (constant, or per vertex from start to end width).
void wide_polyline_triangles(std::span<const geom::PolyVertex> v, bool closed, double const_width, double tol,
                             std::vector<geom::Vec2>& out);
// Appends the points of a bulge polyline, arcs flattened within the tolerance.
void bulge_points(std::span<const geom::PolyVertex> vertices, bool closed, double tol, std::vector<geom::Vec2>& out);

}  // namespace render::scene

namespace render::scene {
// The linetype an entity is drawn in, or none for continuous lines and unknown names.
const doc::Linetype* entity_linetype(const EmitContext& ctx, const doc::Entity& e, const doc::Layer* layer);
// Pushes the polyline as the dashes and dots of the linetype (whole when there is none or it is too fine).
void push_dashed(SceneBuilder& b, const EmitContext& ctx, PrimColor c, float width, const doc::Linetype* lt,
                 double scale, std::span<const geom::Vec2> pts);
// A point's marker under PDMODE and PDSIZE.
void emit_point(SceneBuilder& b, const EmitContext& ctx, PrimColor c, float width, const doc::Point& p);
// The box holding a box's four corners after the transform.
geom::Extents transformed_box(const geom::Affine2& m, const geom::Extents& box);
// The view window of the settings in the context's entity coordinates; none without a window or
// when the transform cannot be inverted.
std::optional<geom::Extents> window_in_entity(const SceneBuilder& b, const EmitContext& ctx);
// Multiline text with its inline formatting; spans without their own colour take `color`.
void emit_mtext(SceneBuilder& b, const EmitContext& ctx, const doc::MText& m, PrimColor color, float width);
// A table's fills, borders and cell texts.
void emit_table(SceneBuilder& b, const EmitContext& ctx, const doc::Table& t, PrimColor entity_color, float entity_width);
// A geometric tolerance: rows of framed cells with their texts and symbols.
void emit_tolerance(SceneBuilder& b, const EmitContext& ctx, const doc::Tolerance& tol, PrimColor color, float width);
// A dimension drawn from its own graphics, in the linetype of its pen.
void emit_dimension(SceneBuilder& b, const EmitContext& ctx, const EntityStyle& st,
                    const doc::Dimension& d, const doc::Linetype* lt, double lt_scale);
// Solid, gradient and pattern hatches.
void emit_hatch(SceneBuilder& b, const EmitContext& ctx, PrimColor color, const doc::Hatch& h);
}  // namespace render::scene
