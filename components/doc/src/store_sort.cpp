// Draw order from sort handles: the order of a store is its draw order.
#include <algorithm>
#include <array>

#include "doc/store.hpp"

namespace doc {

namespace {
// A sort key and the entity's position in the old order. Key 0 sorts last: subtracting one (wrapping)
// turns it into the largest key and keeps the order of all others. The position breaks ties, so the
// sort is stable without a stable sort.
struct SortItem {
  std::uint64_t key;
  std::size_t pos;
  friend bool operator<(const SortItem& a, const SortItem& b) {
    return a.key != b.key ? a.key < b.key : a.pos < b.pos;
  }
};
}  // namespace

void EntityStore::apply_sort_handles(const std::unordered_map<Handle, Handle>& sort_handles) {
  const std::size_t n = size();
  if (n == 0) return;

  // The entities in their old order. A chunk no clone shares gives its pointers up; a shared one
  // is copied so that the clone keeps its chunk as it was.
  std::vector<EntityPtr> flat;
  std::vector<Handle> handles;
  flat.reserve(n);
  handles.reserve(n);
  for (auto& cp : chunks_) {
    if (cp.use_count() == 1) {
      auto& chunk = const_cast<StoreChunk&>(*cp);  // made non-const by new_chunk_at/split_chunk
      std::move(chunk.entities.begin(), chunk.entities.end(), std::back_inserter(flat));
    } else {
      flat.insert(flat.end(), cp->entities.begin(), cp->entities.end());
    }
    handles.insert(handles.end(), cp->handles.begin(), cp->handles.end());
  }
  chunks_.clear();
  chunk_ids_.clear();

  std::vector<SortItem> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t key = handles[i].value;
    if (!sort_handles.empty()) {
      auto it = sort_handles.find(handles[i]);
      if (it != sort_handles.end()) key = it->second.value;
    }
    items[i] = {key - 1, i};
  }
  if (!std::is_sorted(items.begin(), items.end())) std::sort(items.begin(), items.end());

  // Full chunks in the new order, with ids counting on from the store's counter.
  const std::size_t chunk_total = (n + kChunkLimit - 1) / kChunkLimit;
  chunks_.reserve(chunk_total);
  chunk_ids_.reserve(chunk_total);
  std::array<std::size_t, kShards> per_shard{};
  for (std::size_t first = 0; first < n; first += kChunkLimit) {
    const std::size_t last = std::min(n, first + kChunkLimit);
    auto chunk = std::make_shared<StoreChunk>();
    chunk->id = next_chunk_id_++;
    chunk->entities.reserve(last - first);
    chunk->handles.reserve(last - first);
    for (std::size_t j = first; j < last; ++j) {
      const std::size_t pos = items[j].pos;
      chunk->entities.push_back(std::move(flat[pos]));
      chunk->handles.push_back(handles[pos]);
      ++per_shard[shard_of(handles[pos])];
    }
    chunk_ids_.push_back(chunk->id);
    chunks_.push_back(std::move(chunk));
  }

  // A fresh index sized once: no shard grows while it is filled, and a clone keeps the old maps.
  std::array<ShardMap*, kShards> maps{};
  for (std::size_t s = 0; s < kShards; ++s) {
    auto map = std::make_shared<ShardMap>();
    map->reserve(per_shard[s]);
    maps[s] = map.get();
    shards_[s] = std::move(map);
  }
  for (const auto& chunk : chunks_) {
    for (Handle h : chunk->handles) maps[shard_of(h)]->set(h, chunk->id);
  }
}

}  // namespace doc
