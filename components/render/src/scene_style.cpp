#include "doc/text_util.hpp"
#include "scene_style.hpp"

#include <algorithm>

namespace render::scene {
namespace {

PrimColor from_index(std::uint8_t i) {
  const doc::Rgb rgb = doc::index_palette()[i];
  return {static_cast<std::uint8_t>(i == 7 ? 1 : 0), rgb.r, rgb.g, rgb.b, i};
}

float lineweight_mm(doc::Lineweight lw, const doc::Layer* layer, const EmitContext& ctx) {
  switch (lw.kind) {
    case doc::Lineweight::Kind::Mm100: return static_cast<float>(lw.mm100) / 100.0f;
    case doc::Lineweight::Kind::ByBlock: return ctx.block_width;
    case doc::Lineweight::Kind::ByLayer:
      return layer && layer->lineweight.kind == doc::Lineweight::Kind::Mm100
                 ? static_cast<float>(layer->lineweight.mm100) / 100.0f
                 : 0.0f;
    case doc::Lineweight::Kind::Default: break;
  }
  return 0.0f;
}

}  // namespace

std::string_view effective_layer(const EmitContext& ctx, const doc::Entity& e) {
  if (!ctx.parent_layer.empty() && e.common.layer == "0") return ctx.parent_layer;
  return e.common.layer;
}

bool entity_drawn(const EmitContext& ctx, const doc::Entity& e, const doc::Layer* layer, std::string_view layer_name) {
  if (!e.common.visible) return false;
  if (ctx.depth == 0 && !ctx.drawing->hidden.empty() && ctx.drawing->hidden.contains(e.handle)) return false;
  if (layer && (!layer->on || layer->frozen)) return false;
  for (const std::string& f : ctx.frozen_layers)
    if (doc::iequals(f, layer_name)) return false;
  return true;
}

PrimColor prim_color(doc::Color c, const doc::Layer* layer, const EmitContext& ctx) {
  switch (c.kind) {
    case doc::Color::Kind::Index: return from_index(c.index);
    case doc::Color::Kind::True: return {0, c.rgb.r, c.rgb.g, c.rgb.b, 0};
    case doc::Color::Kind::ByBlock: return ctx.block_color;
    case doc::Color::Kind::ByLayer: break;
  }
  if (!layer) return from_index(7);
  if (layer->color.kind == doc::Color::Kind::True) return {0, layer->color.rgb.r, layer->color.rgb.g, layer->color.rgb.b, 0};
  if (layer->color.kind == doc::Color::Kind::Index) return from_index(layer->color.index);
  return from_index(7);
}

void stamp_layer(SceneBuilder& b, const EmitContext& ctx, const doc::Layer* layer, std::size_t first) {
  if (!b.output_mode || b.scene.prims.size() <= first) return;
  std::uint32_t index = kNoLayer;
  const auto& layers = ctx.drawing->layers;
  if (layer && !layers.empty() && layer >= &layers.front() && layer <= &layers.back())
    index = static_cast<std::uint32_t>(layer - &layers.front());
  b.scene.prim_layers.resize(first, kNoLayer);
  b.scene.prim_layers.resize(b.scene.prims.size(), index);
}

EntityStyle entity_style(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e) {
  EntityStyle s;
  s.layer_name = effective_layer(ctx, e);
  if (!b.cached_layer_valid || b.cached_layer_name != s.layer_name) {
    b.cached_layer = ctx.drawing->layer(s.layer_name);
    b.cached_layer_name = s.layer_name;
    b.cached_layer_valid = true;
  }
  s.layer = static_cast<const doc::Layer*>(b.cached_layer);
  s.color = prim_color(e.common.color, s.layer, ctx);
  s.width = lineweight_mm(e.common.lineweight, s.layer, ctx);
  switch (e.common.transparency.kind) {
    case doc::Transparency::Kind::Percent: s.transparency = e.common.transparency.percent; break;
    case doc::Transparency::Kind::ByLayer: s.transparency = s.layer ? s.layer->transparency : 0; break;
    case doc::Transparency::Kind::ByBlock: s.transparency = 0; break;
  }
  s.transparency = std::min<std::uint8_t>(s.transparency, 90);
  return s;
}

}  // namespace render::scene
