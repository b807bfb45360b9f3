#include "doc/linetype_catalog.hpp"
#include "doc/text_util.hpp"
#include "render/plot_style.hpp"

#include <algorithm>
#include <cmath>

namespace render::plot_style {
namespace {

NamedStyle style_named(const PlotStyleContext& ctx, std::string_view name) {
  name = doc::trim(name);
  for (std::size_t i = 0; i < ctx.table.styles.size(); ++i)
    if (doc::iequals(doc::trim(ctx.table.styles[i].name), name)) return {true, static_cast<std::uint32_t>(i)};
  return {};
}

const doc::PlotStyle* style_of(const PlotStyleContext& ctx, scene::PrimColor c, NamedStyle named) {
  std::size_t index = 0;
  if (ctx.table.kind == doc::PlotStyleKind::Named) {
    if (!named.found) return nullptr;
    index = named.index;
  } else if (c.aci != 0) {
    index = c.aci - 1u;
  } else {
    // A true colour takes the style of the nearest index colour (the lower index on a tie).
    const auto& pal = doc::index_palette();
    long best = -1;
    for (std::size_t i = 1; i < 256; ++i) {
      const long dr = long(pal[i].r) - c.red, dg = long(pal[i].g) - c.green, db = long(pal[i].b) - c.blue;
      const long d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        index = i - 1;
      }
    }
  }
  return index < ctx.table.styles.size() ? &ctx.table.styles[index] : nullptr;
}

}  // namespace

PlotStyleContext context_new(const doc::Drawing& drawing, doc::PlotStyleTable table) {
  PlotStyleContext ctx{std::move(table), {}};
  std::optional<std::vector<doc::Linetype>> catalog;  // loaded on first need
  for (const doc::PlotStyle& s : ctx.table.styles) {
    std::optional<PlotStyleLinetype> entry;
    if (s.linetype) {
      const std::string_view name = doc::trim(*s.linetype);
      if (doc::iequals(name, "Continuous")) {
        entry = PlotStyleLinetype{true, {}};
      } else if (const doc::Linetype* own = drawing.linetype(name)) {
        entry = PlotStyleLinetype{false, *own};
      } else {
        if (!catalog) {
          catalog = doc::linetypes::catalog();
          if (doc::linetypes::is_metric(drawing.header)) catalog = doc::linetypes::to_metric(std::move(*catalog));
        }
        for (const doc::Linetype& lt : *catalog)
          if (doc::iequals(lt.name, name)) entry = PlotStyleLinetype{false, lt};
      }
    }
    ctx.linetypes.push_back(std::move(entry));
  }
  return ctx;
}

const PlotStyleLinetype* linetype(const PlotStyleContext& ctx, scene::PrimColor color, NamedStyle named) {
  const doc::PlotStyle* s = style_of(ctx, color, named);
  if (!s) return nullptr;
  const auto index = static_cast<std::size_t>(s - ctx.table.styles.data());
  if (index >= ctx.linetypes.size() || !ctx.linetypes[index]) return nullptr;
  return &*ctx.linetypes[index];
}

NamedStyle named_style_index(const PlotStyleContext& ctx, const doc::Drawing& drawing, NamedStyle block_named_style,
                             std::string_view parent_layer, const doc::Common& props) {
  if (ctx.table.kind != doc::PlotStyleKind::Named) return {};
  const std::string_view layer = props.layer == "0" && !parent_layer.empty() ? parent_layer : std::string_view(props.layer);
  const std::string_view name = doc::trim(props.plot_style);
  NamedStyle found;
  if (doc::iequals(name, "ByBlock")) {
    if (block_named_style.found) return block_named_style;
  } else if (name.empty() || doc::iequals(name, "ByLayer")) {
    if (const doc::Layer* l = drawing.layer(layer)) found = style_named(ctx, l->plot_style);
  } else {
    found = style_named(ctx, name);
  }
  return found.found ? found : style_named(ctx, "Normal");
}

Applied apply(const PlotStyleContext& ctx, scene::PrimColor c, NamedStyle named, float width, bool lineweights) {
  const doc::PlotStyle* s = style_of(ctx, c, named);
  if (!s) return {c, width};
  if (lineweights && s->lineweight) width = static_cast<float>(std::min<std::uint16_t>(*s->lineweight, 211)) / 100.0f;
  if (!s->color && !s->grayscale && s->screening >= 100) return {c, width};
  int r = c.foreground ? 0 : c.red, g = c.foreground ? 0 : c.green, b = c.foreground ? 0 : c.blue;
  if (s->color) r = s->color->r, g = s->color->g, b = s->color->b;
  if (s->grayscale) {
    const double y = (r * 0.2126 + g * 0.7152 + b * 0.0722) / 255.0;
    const int v = std::clamp(static_cast<int>(std::lround(std::min(y, 1.0) * 255.0)), 0, 255);
    r = g = b = v;
  }
  const int screen = std::min<int>(s->screening, 100);
  auto screened = [screen](int v) { return static_cast<std::uint8_t>(255 - ((255 - v) * screen / 100)); };
  return {{0, screened(r), screened(g), screened(b), c.aci}, width};
}

std::uint32_t fill_style(const PlotStyleContext& ctx, scene::PrimColor c, NamedStyle named) {
  const doc::PlotStyle* s = style_of(ctx, c, named);
  if (!s) return 0;
  return static_cast<std::uint32_t>(s->end) | static_cast<std::uint32_t>(s->join) << 8 |
         static_cast<std::uint32_t>(s->fill) << 16;
}

}  // namespace render::plot_style
