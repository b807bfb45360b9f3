#pragma once
// The entities of one space (model space, a paper layout or a block definition) in draw order,
// found by handle. Chunks, index shards and entities are shared between clones and copied on write,
// so a clone costs one reference per chunk and shard, never a copy of an entity.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle_index.hpp"

namespace doc {

struct StoreChunk {
  std::vector<EntityPtr> entities;
  std::uint32_t id = 0;
  // handles[i] == entities[i]->handle: finding an entity in its chunk scans these integers
  // rather than touching every entity on the way.
  std::vector<Handle> handles;

  void insert_at(std::size_t pos, EntityPtr e);
  void erase_at(std::size_t pos);
  std::optional<std::size_t> position_of(Handle h) const;
};

class EntityStore {
 public:
  static constexpr std::size_t kShards = 64;
  static constexpr std::size_t kChunkLimit = 1024;
  static constexpr std::size_t kSplitLimit = 2048;
  using ShardMap = HandleIndex;

  EntityStore();

  EntityPtr get(Handle h) const;
  // The entity made unshared for editing in place, or null.
  // The handle is the entity's key in the index: callers must not change it.
  Entity* get_mut(Handle h);
  bool contains(Handle h) const;
  // Appends, or replaces an entity with the same handle in place.
  void insert(EntityPtr e);
  void insert(Entity e);
  // Replaces the entity with the same handle keeping its position; false when it is not stored.
  bool replace(EntityPtr e);
  bool replace(Entity e);
  EntityPtr remove(Handle h);
  void push_front(EntityPtr e);
  bool move_to_front(Handle h);
  bool move_to_back(Handle h);
  bool move_next_to(Handle h, Handle anchor, bool after);
  // (previous, next) in store order; none when the handle is not stored.
  std::optional<std::pair<std::optional<Handle>, std::optional<Handle>>> neighbours(Handle h) const;
  // Reorders by sort key (the mapped sort handle, else the entity's own handle; key 0 last, equal
  // keys in their order) and rebuilds the chunks and the index.
  void apply_sort_handles(const std::unordered_map<Handle, Handle>& sort_handles);

  std::uint64_t count() const { return count_; }
  // Every stored handle lies in [handle_floor(), handle_bound()]; the range never shrinks.
  std::uint64_t handle_floor() const { return handle_floor_; }
  std::uint64_t handle_bound() const { return handle_bound_; }
  std::size_t size() const { return static_cast<std::size_t>(count_); }
  bool empty() const { return count_ == 0; }
  std::size_t chunk_count() const { return chunks_.size(); }
  const std::vector<std::shared_ptr<const StoreChunk>>& chunks() const { return chunks_; }

  // Shard of a handle: Fibonacci hashing, top six bits.
  static std::size_t shard_of(Handle h) {
    return static_cast<std::size_t>((h.value * 0x9E3779B97F4A7C15ULL) >> 58);
  }

  class const_iterator {
   public:
    using value_type = EntityPtr;
    using difference_type = std::ptrdiff_t;
    using reference = const EntityPtr&;
    using pointer = const EntityPtr*;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const std::vector<std::shared_ptr<const StoreChunk>>* chunks, std::size_t c, std::size_t i)
        : chunks_(chunks), c_(c), i_(i) {}
    reference operator*() const { return (*chunks_)[c_]->entities[i_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++i_ >= (*chunks_)[c_]->entities.size()) {
        ++c_;
        i_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.c_ == b.c_ && a.i_ == b.i_; }

   private:
    const std::vector<std::shared_ptr<const StoreChunk>>* chunks_ = nullptr;
    std::size_t c_ = 0, i_ = 0;
  };
  const_iterator begin() const { return {&chunks_, 0, 0}; }
  const_iterator end() const { return {&chunks_, chunks_.size(), 0}; }

 private:
  struct Location {
    std::size_t chunk_pos;
    std::size_t entity_pos;
  };
  std::optional<std::size_t> chunk_pos_of(Handle h) const;
  std::optional<Location> locate(Handle h) const;
  StoreChunk& chunk_mut(std::size_t pos);
  void new_chunk_at(std::size_t pos);
  void index_set(Handle h, std::optional<std::uint32_t> chunk_id);
  void split_chunk(std::size_t pos);

  std::vector<std::shared_ptr<const StoreChunk>> chunks_;
  // The id of each chunk of chunks_, position for position: a lookup scans these integers
  // instead of following one pointer per chunk.
  std::vector<std::uint32_t> chunk_ids_;
  std::array<std::shared_ptr<const ShardMap>, kShards> shards_;
  std::uint64_t count_ = 0;
  // No stored handle lies outside [floor, bound]; the range never shrinks. Handing out a handle asks
  // every store of a drawing, and a handle outside the range is answered without the index.
  std::uint64_t handle_floor_ = ~std::uint64_t{0};
  std::uint64_t handle_bound_ = 0;
  std::uint32_t next_chunk_id_ = 0;
};

// A shared entity value ready to be stored.
inline EntityPtr make_entity(Entity e) { return std::make_shared<Entity>(std::move(e)); }

}  // namespace doc
