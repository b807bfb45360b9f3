#pragma once
// The axis-aligned box of the drawing plane that an entity covers. Only x and y count; a rule
// that finds nothing answers the empty box, never an error.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/ole_frame.hpp"
#include "geom/curve.hpp"

namespace doc::extents {

struct BlockKey {
  std::string name;
  std::size_t depth = 0;
  friend bool operator==(const BlockKey&, const BlockKey&) = default;
};
struct BlockKeyHash {
  std::size_t operator()(const BlockKey& k) const noexcept {
    return std::hash<std::string>{}(k.name) ^ (std::hash<std::size_t>{}(k.depth) * 0x9E3779B97F4A7C15ULL);
  }
};
// Boxes of block definitions in block coordinates, for one request (one entity, one space, one batch).
using BlockExtentsCache = std::unordered_map<BlockKey, geom::Extents, BlockKeyHash>;

// One entity for general callers: depth 0, members on off layers not counted, a fresh cache.
geom::Extents entity_extents(const Drawing& drawing, const Entity& entity);
// At depth 0 the annotative visibility decides first (hidden: empty; scaled: the scaled copy).
geom::Extents entity_extents_in(const Drawing& drawing, const Entity& entity, std::size_t depth,
                                bool include_off_layers, BlockExtentsCache& cache);
// The per-kind rule.
geom::Extents kind_extents(const Drawing& drawing, const Entity& entity, std::size_t depth, bool include_off_layers,
                           BlockExtentsCache& cache);
// Estimated width of single-line text (character count x 0.9 x height) and the character count.
std::pair<double, std::size_t> text_width(std::string_view text, double height);
// The box of one curve primitive; rays add nothing.
geom::Extents curve_extents(const geom::Curve& curve);

}  // namespace doc::extents
