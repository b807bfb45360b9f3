#pragma once
// Plot-style tables applied to a scene's primitives: which style applies and what it does to colour and width.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "render/scene.hpp"

namespace render::plot_style {

// The linetype a plot style imposes: solid lines, or a copy of a drawing or catalogue linetype.
struct PlotStyleLinetype {
  bool solid = false;
  doc::Linetype linetype;
};

// The active table of one build, read by every builder of it.
struct PlotStyleContext {
  doc::PlotStyleTable table;
  std::vector<std::optional<PlotStyleLinetype>> linetypes;  // one per style, resolved once
};

struct NamedStyle {
  bool found = false;
  std::uint32_t index = 0;
};

PlotStyleContext context_new(const doc::Drawing& drawing, doc::PlotStyleTable table);

// The named style of an entity (layer "0" inside a block takes the parent layer; ByBlock takes the
// enclosing reference's; missing styles fall back to "Normal"); not found for a colour-dependent table.
NamedStyle named_style_index(const PlotStyleContext& ctx, const doc::Drawing& drawing, NamedStyle block_named_style,
                             std::string_view parent_layer, const doc::Common& props);

struct Applied {
  scene::PrimColor color;
  float width = 0.0f;
};
// The colour and width after the style that applies, if any.
Applied apply(const PlotStyleContext& ctx, scene::PrimColor color, NamedStyle named, float width, bool lineweights);

// The linetype the applicable style imposes, or none (no style applies, or it keeps the object's).
const PlotStyleLinetype* linetype(const PlotStyleContext& ctx, scene::PrimColor color, NamedStyle named);

// The style's end, join and fill codes as end | join << 8 | fill << 16; 0 when no style applies.
std::uint32_t fill_style(const PlotStyleContext& ctx, scene::PrimColor color, NamedStyle named);

}  // namespace render::plot_style
