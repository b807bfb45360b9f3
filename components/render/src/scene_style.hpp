#pragma once
// How an entity looks under its context: its effective layer, colour, width and transparency.
#include <cstdint>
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
EntityStyle entity_style(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e);

// Appends the points of a bulge polyline, arcs flattened within the tolerance.
void bulge_points(std::span<const geom::PolyVertex> vertices, bool closed, double tol, std::vector<geom::Vec2>& out);

}  // namespace render::scene

namespace render::scene {
// The linetype an entity is drawn in, or none for continuous lines and unknown names.
const doc::Linetype* entity_linetype(const EmitContext& ctx, const doc::Entity& e, const doc::Layer* layer);
// Pushes the polyline as the dashes and dots of the linetype (whole when there is none or it is too fine).
void push_dashed(SceneBuilder& b, const EmitContext& ctx, PrimColor c, float width, const doc::Linetype* lt,
                 double scale, std::span<const geom::Vec2> pts);
// Solid, gradient and pattern hatches.
void emit_hatch(SceneBuilder& b, const EmitContext& ctx, PrimColor color, const doc::Hatch& h);
}  // namespace render::scene
