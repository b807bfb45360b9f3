#pragma once
// The axis-aligned box of the drawing plane that an entity covers. Only x and y count; a rule
// that finds nothing answers the empty box, never an error.
#include <array>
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
// A key to look up without copying the name.
struct BlockKeyView {
  std::string_view name;
  std::size_t depth = 0;
};
struct BlockKeyHash {
  using is_transparent = void;
  std::size_t operator()(BlockKeyView k) const noexcept {
    return std::hash<std::string_view>{}(k.name) ^ (std::hash<std::size_t>{}(k.depth) * 0x9E3779B97F4A7C15ULL);
  }
  std::size_t operator()(const BlockKey& k) const noexcept { return (*this)(BlockKeyView{k.name, k.depth}); }
};
struct BlockKeyEq {
  using is_transparent = void;
  static BlockKeyView view(const BlockKey& k) { return {k.name, k.depth}; }
  static BlockKeyView view(BlockKeyView k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a).name == view(b).name && view(a).depth == view(b).depth;
  }
};
// Boxes of block definitions in block coordinates, for one request (one entity, one space, one batch).
using BlockExtentsCache = std::unordered_map<BlockKey, geom::Extents, BlockKeyHash, BlockKeyEq>;

// One entity for general callers: depth 0, members on off layers not counted, a fresh cache.
geom::Extents entity_extents(const Drawing& drawing, const Entity& entity);
// At depth 0 the annotative visibility decides first (hidden: empty; scaled: the scaled copy).
geom::Extents entity_extents_in(const Drawing& drawing, const Entity& entity, std::size_t depth,
                                bool include_off_layers, BlockExtentsCache& cache);
// The per-kind rule.
geom::Extents kind_extents(const Drawing& drawing, const Entity& entity, std::size_t depth, bool include_off_layers,
                           BlockExtentsCache& cache);
// References nest at most this deep; deeper ones (and self-references) add nothing.
inline constexpr std::size_t kMaxBlockDepth = 16;

// Text boxes estimated without fonts: 0.9 x height per character of single-line text, 0.8 x
// height per character and 1.66 x height per line of multiline text.
geom::Extents text_box(const Text& text, std::size_t chars);
geom::Extents mtext_box(const MText& mtext);
// Empty or white space only, the "\~" code counting as a space.
bool is_blank_text(std::string_view text);
// Where single-line text is anchored: the insertion point for left/baseline, aligned and fit, else the
// alignment point when there is one.
Vec2 text_anchor(const Text& text);
// The kind rules of text, multiline text and attribute definitions.
geom::Extents text_kind_box(const Entity& e, const Text& text);
geom::Extents mtext_kind_box(const Entity& e, const MText& mtext);
geom::Extents attdef_box(const Attrib& attdef);

// Whether a member of a block definition counts: never an attribute definition or an invisible
// member; a frozen layer excludes, an off layer excludes unless off layers count.
bool block_member_included(const Drawing& drawing, const Entity& member, bool include_off_layers);
// The corners min, (max.x, min.y), max, (min.x, max.y) mapped by m.
std::array<Vec2, 4> transform_corners(const geom::Extents& box, const geom::Affine2& m);
geom::Extents points_box(const std::array<Vec2, 4>& corners);
geom::Extents transformed_points_box(const std::vector<Vec2>& points, const geom::Affine2& m);
// The kind rules of block references, dimensions and multileaders at a nesting depth.
geom::Extents insert_box(const Drawing& drawing, const Insert& ins, std::size_t depth, bool include_off_layers,
                         BlockExtentsCache& cache);
geom::Extents dimension_box(const Drawing& drawing, const Dimension& dim, std::size_t depth,
                            bool include_off_layers, BlockExtentsCache& cache);
geom::Extents mleader_box(const Drawing& drawing, const MLeader& ml, std::size_t depth, bool include_off_layers,
                          BlockExtentsCache& cache);

// Estimated width of single-line text (character count x 0.9 x height) and the character count.
std::pair<double, std::size_t> text_width(std::string_view text, double height);
// The box of one curve primitive; rays add nothing.
geom::Extents curve_extents(const geom::Curve& curve);

}  // namespace doc::extents
