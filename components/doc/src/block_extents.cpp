// Boxes of the kinds that draw a block definition: block references (with grids, clips and
// attributes), dimensions and multileaders. A reference is boxed by placing the four corners of its
// block's box, which is computed once per (block, depth) in the request's cache.
#include <algorithm>
#include <cmath>

#include "doc/extents.hpp"
#include "doc/text_util.hpp"

namespace doc::extents {

namespace {
using geom::Affine2;
using geom::Extents;

// Whether the layer named so hides an entity on it: frozen always, off unless off layers count.
bool layer_excludes(const Drawing& drawing, std::string_view name, bool include_off_layers) {
  if (name == "0" || drawing.layers.empty()) return false;
  const Layer* l = drawing.layer(name);
  if (!l) return false;
  if (l->frozen) return true;
  return !l->on && !include_off_layers;
}

const Extents& block_box(const Drawing& drawing, const Block& block, std::size_t depth, bool include_off_layers,
                         BlockExtentsCache& cache) {
  if (auto it = cache.find(BlockKeyView{block.name, depth}); it != cache.end()) return it->second;
  Extents box;
  for (const auto& member : block.entities) {
    if (!block_member_included(drawing, *member, include_off_layers)) continue;
    box = Extents::united(box, kind_extents(drawing, *member, depth + 1, include_off_layers, cache));
  }
  return cache.emplace(BlockKey{block.name, depth}, box).first->second;
}

// The layer an attribute is drawn on: its own override, else that of the matching definition, else "0".
std::string_view attrib_layer(const Attrib& a, const Block* block) {
  if (a.props.layer) return *a.props.layer;
  if (block) {
    for (const auto& member : block->entities) {
      const auto* def = kind_as<Attrib>(*member);
      if (def && iequals(def->tag, a.tag)) return member->common.layer;
    }
  }
  return "0";
}

std::size_t char_count(std::string_view s) { return text_width(s, 0.0).second; }

// The exact name is found without copying it; other spellings go through the drawing's lookup.
const Block* find_block(const Drawing& drawing, const std::string& name) {
  if (auto it = drawing.blocks.find(name); it != drawing.blocks.end()) return it->second.get();
  return drawing.block(name).get();
}
}  // namespace

bool block_member_included(const Drawing& drawing, const Entity& member, bool include_off_layers) {
  if (std::holds_alternative<Attrib>(member.kind)) return false;
  if (!member.common.visible) return false;
  return !layer_excludes(drawing, member.common.layer, include_off_layers);
}

std::array<Vec2, 4> transform_corners(const Extents& box, const Affine2& m) {
  return {m.apply(box.min), m.apply({box.max.x, box.min.y}), m.apply(box.max), m.apply({box.min.x, box.max.y})};
}

Extents points_box(const std::array<Vec2, 4>& corners) {
  Extents out;
  for (Vec2 p : corners) out.include_point(p);
  return out;
}

Extents transformed_points_box(const std::vector<Vec2>& points, const Affine2& m) {
  Extents out;
  for (Vec2 p : points) out.include_point(m.apply(p));
  return out;
}

Extents insert_box(const Drawing& drawing, const Insert& ins, std::size_t depth, bool include_off_layers,
                   BlockExtentsCache& cache) {
  if (depth >= kMaxBlockDepth) return {};
  const Block* block = find_block(drawing, ins.block);
  Extents box;
  if (block) {
    const Affine2 m = Insert::matrix(ins, block->base.xy());
    const Extents& inner = block_box(drawing, *block, depth, include_off_layers, cache);
    if (!inner.is_empty()) box = points_box(transform_corners(inner, m));
    if (ins.clip && !ins.clip->inverted && ClipBoundary::is_active(*ins.clip) && !box.is_empty()) {
      box = transformed_points_box(ClipBoundary::polygon(*ins.clip), m);
    }
    if ((ins.cols >= 2 || ins.rows >= 2) && !box.is_empty()) {
      const auto steps = [](std::uint32_t n) { return n == 0 ? 0.0 : static_cast<double>(std::min(n, 10000u) - 1); };
      const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
      const Vec2 col = Vec2{c, s} * (steps(ins.cols) * ins.col_spacing);
      const Vec2 row = Vec2{-s, c} * (steps(ins.rows) * ins.row_spacing);
      Extents grid = box;
      for (Vec2 off : {col, row, col + row}) grid = Extents::united(grid, {box.min + off, box.max + off});
      box = grid;
    }
  }
  for (const auto& a : ins.attribs) {
    if (a.invisible) continue;
    if (layer_excludes(drawing, attrib_layer(a, block), include_off_layers)) continue;
    const Extents ab = a.multiline ? mtext_box(a.multiline->mtext) : text_box(a.text, char_count(a.text.value));
    box = Extents::united(box, ab);
  }
  return box;
}

Extents dimension_box(const Drawing& drawing, const Dimension& dim, std::size_t depth, bool include_off_layers,
                      BlockExtentsCache& cache) {
  using T = DimKind::Type;
  Extents box;
  auto add = [&](const Vec3& p) { box.include_point(p.xy()); };
  switch (dim.kind.type) {
    case T::Linear:
    case T::Aligned:
    case T::ArcLength: add(dim.defpt), add(dim.p13), add(dim.p14); break;
    case T::Angular: add(dim.defpt), add(dim.p13), add(dim.p14), add(dim.p15), add(dim.p16); break;
    case T::Angular3P: add(dim.defpt), add(dim.p13), add(dim.p14), add(dim.p15); break;
    case T::Diameter:
    case T::Radius: add(dim.defpt), add(dim.p15); break;
    case T::Ordinate: add(dim.p13), add(dim.p14); break;
  }
  if (dim.user_text_pos) add(dim.text_mid);

  const HeaderValue* dimscale_var = drawing.header.get("DIMSCALE");
  // A missing or unreadable DIMSCALE reads as NaN: no value.
  const double dimscale = dimscale_var ? dimscale_var->as_real().value_or(std::nan("")) : std::nan("");
  double th = 0.18;
  if (const DimStyle* style = drawing.dim_style(dim.style)) {
    const DimStyle eff = style->with_overrides(dim.overrides);
    double k = 1.0;
    if (std::isfinite(eff.scale) && eff.scale > 0.0) {
      k = eff.scale;
    } else if (std::isfinite(dimscale) && dimscale > 0.0) {
      k = dimscale;
    }
    th = eff.text_height * k;
  } else if (std::isfinite(dimscale)) {
    th = 0.18 * std::max(dimscale, 1e-9);
  }
  if (!box.is_empty()) {
    const Vec2 pad{2.5 * th, 2.5 * th};
    box = {box.min - pad, box.max + pad};
  }
  if (dim.block && depth < kMaxBlockDepth) {
    if (const Block* block = find_block(drawing, *dim.block)) {
      const Extents inner = block_box(drawing, *block, depth, include_off_layers, cache);
      if (!inner.is_empty()) {
        const Vec2 at = dim.insertion_point.xy();
        box = Extents::united(box, {inner.min + at, inner.max + at});
      }
    }
  }
  return box;
}

Extents mleader_box(const Drawing& drawing, const MLeader& ml, std::size_t depth, bool include_off_layers,
                    BlockExtentsCache& cache) {
  Extents box;
  for (const auto& line : ml.leaders) {
    for (const auto& p : line) box.include_point(p.xy());
  }
  box.include_point(ml.landing.xy());
  if (ml.text) {
    box.include_point(ml.text->insert.xy());
    if (!is_blank_text(ml.text->contents)) box = Extents::united(box, mtext_box(*ml.text));
  }
  if (ml.block) box = Extents::united(box, insert_box(drawing, *ml.block, depth, include_off_layers, cache));
  return box;
}

}  // namespace doc::extents
