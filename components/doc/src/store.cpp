#include "doc/store.hpp"

#include <algorithm>

#include "doc/cow.hpp"

namespace doc {

namespace {
const std::shared_ptr<const EntityStore::ShardMap>& empty_shard() {
  static const std::shared_ptr<const EntityStore::ShardMap> e = std::make_shared<EntityStore::ShardMap>();
  return e;
}
}  // namespace

void StoreChunk::insert_at(std::size_t pos, EntityPtr e) {
  handles.insert(handles.begin() + static_cast<std::ptrdiff_t>(pos), e->handle);
  entities.insert(entities.begin() + static_cast<std::ptrdiff_t>(pos), std::move(e));
}

void StoreChunk::erase_at(std::size_t pos) {
  handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(pos));
  entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(pos));
}

std::optional<std::size_t> StoreChunk::position_of(Handle h) const {
  // Blocks of eight compared without an early exit let the compiler use vector compares; only the
  // block that holds the handle is scanned one by one.
  constexpr std::size_t kBlock = 8;
  const Handle* p = handles.data();
  const std::size_t n = handles.size();
  // Handles mostly arrive in increasing order, so a chunk's handles usually rise evenly from its first
  // to its last: look near the interpolated position first and scan the whole chunk only on a miss.
  if (n >= 2 * kBlock && p[0].value < h.value && h.value < p[n - 1].value) {
    const double at = static_cast<double>(h.value - p[0].value) / static_cast<double>(p[n - 1].value - p[0].value);
    const auto guess = std::min(n - 1, static_cast<std::size_t>(at * static_cast<double>(n - 1)));
    const std::size_t to = std::min(n, guess + kBlock + 1);
    for (std::size_t i = guess > kBlock ? guess - kBlock : 0; i < to; ++i) {
      if (p[i].value == h.value) return i;
    }
  }
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    bool hit = false;
    for (std::size_t k = 0; k < kBlock; ++k) hit |= p[i + k].value == h.value;
    if (hit) break;
  }
  for (; i < n; ++i) {
    if (p[i].value == h.value) return i;
  }
  return std::nullopt;
}

EntityStore::EntityStore() {
  // Every shard starts as the one shared empty map; the first write to a shard gives it its own.
  shards_.fill(empty_shard());
}

std::optional<std::size_t> EntityStore::chunk_pos_of(Handle h) const {
  const std::uint32_t* id = shards_[shard_of(h)]->find(h);
  if (!id) return std::nullopt;
  // Appending and rebuilding hand out ids in store order, so the chunk usually sits at its id's
  // distance from the first one; only stores reshaped by moves and removals need the walk.
  if (!chunk_ids_.empty()) {
    const std::size_t guess = *id - chunk_ids_.front();
    if (*id >= chunk_ids_.front() && guess < chunk_ids_.size() && chunk_ids_[guess] == *id) return guess;
  }
  auto pos = std::find(chunk_ids_.begin(), chunk_ids_.end(), *id);
  if (pos == chunk_ids_.end()) return std::nullopt;
  return static_cast<std::size_t>(pos - chunk_ids_.begin());
}

std::optional<EntityStore::Location> EntityStore::locate(Handle h) const {
  auto c = chunk_pos_of(h);
  if (!c) return std::nullopt;
  auto i = chunks_[*c]->position_of(h);
  if (!i) return std::nullopt;
  return Location{*c, *i};
}

StoreChunk& EntityStore::chunk_mut(std::size_t pos) { return make_mut(chunks_[pos]); }

void EntityStore::new_chunk_at(std::size_t pos) {
  auto c = std::make_shared<StoreChunk>();
  c->entities.reserve(64);
  c->handles.reserve(64);
  c->id = next_chunk_id_++;
  chunk_ids_.insert(chunk_ids_.begin() + static_cast<std::ptrdiff_t>(pos), c->id);
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(c));
}

void EntityStore::index_set(Handle h, std::optional<std::uint32_t> chunk_id) {
  auto& shard = make_mut(shards_[shard_of(h)]);
  if (chunk_id) {
    shard.set(h, *chunk_id);
  } else {
    shard.erase(h);
  }
}

EntityPtr EntityStore::get(Handle h) const {
  auto loc = locate(h);
  if (!loc) return nullptr;
  return chunks_[loc->chunk_pos]->entities[loc->entity_pos];
}

Entity* EntityStore::get_mut(Handle h) {
  auto loc = locate(h);
  if (!loc) return nullptr;
  auto& slot = chunk_mut(loc->chunk_pos).entities[loc->entity_pos];
  return &make_mut(slot);
}

bool EntityStore::contains(Handle h) const {
  return h.value >= handle_floor_ && h.value <= handle_bound_ && shards_[shard_of(h)]->contains(h);
}

void EntityStore::insert(Entity e) { insert(make_entity(std::move(e))); }

void EntityStore::insert(EntityPtr e) {
  if (!e) return;
  const Handle h = e->handle;
  auto& shard = shards_[shard_of(h)];
  // A shard shared with a clone is only asked first, so that a replacement copies no shard map.
  if (shard.use_count() != 1 && shard->contains(h)) {
    replace(std::move(e));
    return;
  }
  const bool needs_chunk = chunks_.empty() || chunks_.back()->entities.size() >= kChunkLimit;
  const std::uint32_t id = needs_chunk ? next_chunk_id_ : chunk_ids_.back();
  // One probe both answers whether the handle is stored and indexes it when it is not.
  if (!make_mut(shard).try_insert(h, id).second) {
    replace(std::move(e));
    return;
  }
  if (needs_chunk) new_chunk_at(chunks_.size());
  auto& chunk = chunk_mut(chunks_.size() - 1);
  chunk.handles.push_back(h);
  chunk.entities.push_back(std::move(e));
  ++count_;
  handle_floor_ = std::min(handle_floor_, h.value);
  handle_bound_ = std::max(handle_bound_, h.value);
}

bool EntityStore::replace(Entity e) { return replace(make_entity(std::move(e))); }

bool EntityStore::replace(EntityPtr e) {
  if (!e) return false;
  auto loc = locate(e->handle);
  if (!loc) return false;
  chunk_mut(loc->chunk_pos).entities[loc->entity_pos] = std::move(e);
  return true;
}

EntityPtr EntityStore::remove(Handle h) {
  auto loc = locate(h);
  if (!loc) return nullptr;
  auto& chunk = chunk_mut(loc->chunk_pos);
  EntityPtr out = std::move(chunk.entities[loc->entity_pos]);
  chunk.erase_at(loc->entity_pos);
  if (chunk.entities.empty()) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(loc->chunk_pos));
    chunk_ids_.erase(chunk_ids_.begin() + static_cast<std::ptrdiff_t>(loc->chunk_pos));
  }
  index_set(h, std::nullopt);
  if (count_ > 0) --count_;
  return out;
}

void EntityStore::push_front(EntityPtr e) {
  if (!e) return;
  const Handle h = e->handle;
  if (contains(h)) {
    replace(std::move(e));
    return;
  }
  if (chunks_.empty() || chunks_.front()->entities.size() >= kChunkLimit) new_chunk_at(0);
  auto& chunk = chunk_mut(0);
  chunk.insert_at(0, std::move(e));
  index_set(h, chunk.id);
  ++count_;
  handle_floor_ = std::min(handle_floor_, h.value);
  handle_bound_ = std::max(handle_bound_, h.value);
}

bool EntityStore::move_to_front(Handle h) {
  EntityPtr e = remove(h);
  if (!e) return false;
  push_front(std::move(e));
  return true;
}

bool EntityStore::move_to_back(Handle h) {
  EntityPtr e = remove(h);
  if (!e) return false;
  insert(std::move(e));
  return true;
}

bool EntityStore::move_next_to(Handle h, Handle anchor, bool after) {
  if (h == anchor || !contains(anchor)) return false;
  EntityPtr e = remove(h);
  if (!e) return false;
  auto cpos = chunk_pos_of(anchor);
  if (!cpos) {
    insert(std::move(e));
    return false;
  }
  auto& chunk = chunk_mut(*cpos);
  std::size_t p = chunk.position_of(anchor).value_or(chunk.entities.size());
  if (after) p = std::min(p + 1, chunk.entities.size());
  chunk.insert_at(p, std::move(e));
  index_set(h, chunk.id);
  ++count_;
  if (chunk.entities.size() > kSplitLimit) split_chunk(*cpos);
  return true;
}

void EntityStore::split_chunk(std::size_t pos) {
  const std::uint32_t id = next_chunk_id_++;
  if (pos >= chunks_.size()) return;
  auto& old = chunk_mut(pos);
  const std::size_t keep = old.entities.size() / 2;
  auto fresh = std::make_shared<StoreChunk>();
  fresh->id = id;
  fresh->entities.assign(std::make_move_iterator(old.entities.begin() + static_cast<std::ptrdiff_t>(keep)),
                         std::make_move_iterator(old.entities.end()));
  fresh->handles.assign(old.handles.begin() + static_cast<std::ptrdiff_t>(keep), old.handles.end());
  old.entities.resize(keep);
  old.handles.resize(keep);
  for (Handle moved : fresh->handles) index_set(moved, id);
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(pos) + 1, std::move(fresh));
  chunk_ids_.insert(chunk_ids_.begin() + static_cast<std::ptrdiff_t>(pos) + 1, id);
}

std::optional<std::pair<std::optional<Handle>, std::optional<Handle>>> EntityStore::neighbours(Handle h) const {
  auto loc = locate(h);
  if (!loc) return std::nullopt;
  const auto& ents = chunks_[loc->chunk_pos]->handles;
  std::optional<Handle> prev, next;
  if (loc->entity_pos > 0) {
    prev = ents[loc->entity_pos - 1];
  } else if (loc->chunk_pos > 0) {
    prev = chunks_[loc->chunk_pos - 1]->handles.back();
  }
  if (loc->entity_pos + 1 < ents.size()) {
    next = ents[loc->entity_pos + 1];
  } else if (loc->chunk_pos + 1 < chunks_.size()) {
    next = chunks_[loc->chunk_pos + 1]->handles.front();
  }
  return std::make_pair(prev, next);
}

}  // namespace doc
