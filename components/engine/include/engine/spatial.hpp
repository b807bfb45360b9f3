#pragma once
// Which entities of one space may lie in a box: an R-tree over the entity boxes of a space's store,
// built on demand for stores of more than 255 entities and kept in a small process-wide cache. A new
// index reuses the boxes of every store chunk that did not change since the most recent index and
// patches that index's tree, so an edit costs at most one chunk's worth of extents.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "geom/types.hpp"

namespace engine {

// What one index knows of one store chunk; shared between successive indexes.
struct IndexChunk {
  std::uint32_t serial = 0;
  // The chunk itself: its address is the identity, and holding it keeps its entities alive.
  std::shared_ptr<const doc::StoreChunk> chunk;
  std::vector<geom::Extents> boxes;      // one per entity; empty box when it has no extents
  std::vector<std::uint32_t> unbounded;  // indices of the rays and construction lines, ascending
};

// The drawing state that entity boxes depend on; an index fits a drawing only while all of it is equal.
struct IndexContext {
  std::vector<std::pair<std::string, std::shared_ptr<const doc::Block>>> blocks;
  double dimscale = 1.0;
  std::vector<doc::DimStyle> dim_styles;
  double anno_ratio = 1.0;
  bool anno_all_visible = true;
  std::vector<std::string> hidden_layers;

  static IndexContext capture(const doc::Drawing& drawing);
  bool matches(const doc::Drawing& drawing) const;
};

// One entity found through the index: the entity and its stored box.
struct IndexedEntity {
  const doc::EntityPtr* entity = nullptr;
  geom::Extents box;
};

class SpatialIndex {
 public:
  static constexpr std::uint64_t kMinEntities = 256;
  static constexpr std::size_t kCacheSize = 4;

  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  // A cached index fitting the store and the drawing, or a new one (built, cached and returned).
  static std::shared_ptr<const SpatialIndex> for_store(const doc::Drawing& drawing, const doc::EntityStore& store);
  // The index of model space (no name) or of the layout of exactly that name, when its store holds
  // more than 255 entities; none for smaller stores and unknown layouts.
  static std::shared_ptr<const SpatialIndex> for_space(const doc::Drawing& drawing,
                                                       std::optional<std::string_view> layout);
  // Drops every cached index (tests and memory pressure).
  static void clear_cache();

  bool matches_drawing(const doc::Drawing& drawing) const { return context_.matches(drawing); }
  // Positions of the entities whose boxes meet the (slightly grown) box, ascending; with `unbounded`,
  // every ray and construction line too. None when the box has an infinite or NaN coordinate.
  std::optional<std::vector<std::uint32_t>> query(const geom::Extents& box, bool unbounded) const;
  // The entity at a store position with its stored box, or none past the end.
  std::optional<IndexedEntity> entry_at(std::uint32_t position) const;
  // The box of every entry of the tree; empty when nothing has a box.
  geom::Extents bounds() const;

  std::uint64_t entity_count() const { return count_; }
  std::size_t chunk_count() const { return rows_.size(); }
  // Whether the tree was patched from the previous index rather than bulk-loaded.
  bool patched() const { return patched_; }

 private:
  struct Row {
    std::uint32_t start = 0;
    std::shared_ptr<const IndexChunk> chunk;
  };
  struct Tree;

  static std::shared_ptr<const SpatialIndex> build(const doc::Drawing& drawing, const doc::EntityStore& store,
                                                   std::shared_ptr<const SpatialIndex> previous);
  bool fits(const doc::Drawing& drawing, const doc::EntityStore& store) const;

  std::vector<std::shared_ptr<const doc::StoreChunk>> chunks_;  // the store as it was
  std::uint64_t count_ = 0;
  IndexContext context_;
  std::vector<Row> rows_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> serial_start_;  // (serial, start), by serial
  std::unique_ptr<Tree> tree_;
  std::vector<std::uint32_t> unbounded_;
  bool patched_ = false;
};

using SpatialIndexPtr = std::shared_ptr<const SpatialIndex>;

namespace spatial {

// The store of model space (no name) or of the layout of exactly that name; null when none.
const doc::EntityStore* space_store(const doc::Drawing& drawing, std::optional<std::string_view> layout);

// Calls `visit(entity, box)` for each candidate entity of a space that may meet the box: the index's
// answer in store order (reversed with `last_first`), each with its stored box; without an index, or
// when the query declines, every entity of the store with no box (nullptr). Stops when `visit` returns
// false. Nothing for an unknown layout.
template <class Visit>
void candidates(const doc::Drawing& drawing, std::optional<std::string_view> layout, const SpatialIndex* index,
                const geom::Extents& box, bool unbounded, bool last_first, Visit&& visit);

}  // namespace spatial

}  // namespace engine

#include "engine/spatial_candidates.hpp"
