#include "engine/cmd/transform/erase.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "engine/session.hpp"

namespace engine::erase {

namespace {

using SpaceKey = std::optional<std::string_view>;

SpaceKey key_of(const std::optional<std::string>& layout) {
  return layout ? SpaceKey(*layout) : std::nullopt;
}

bool in_working_set(const doc::Drawing& d, doc::Handle h) {
  const auto& w = d.refedit->working;
  return std::any_of(w.begin(), w.end(), [&](const auto& x) { return x.object == h; });
}

}  // namespace

CmdResult<std::uint64_t> erase_entities(Session& session, const std::vector<doc::Handle>& handles) {
  auto dr = session.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  std::vector<ErasedRecord> records;
  for (const doc::Handle h : handles) {
    const auto space = d.space_of(h);
    if (!space) continue;
    const doc::EntityStore* store = d.space(key_of(space->layout));
    const auto around = store ? store->neighbours(h) : std::nullopt;
    if (!around) continue;
    records.push_back({around->first, around->second, space->layout, nullptr});
    records.back().entity = store->get(h);
  }
  std::vector<ErasedRecord> kept;
  for (auto& r : records) {
    doc::EntityStore* store = d.space_mut(key_of(r.layout));
    if (store == nullptr) continue;
    if (doc::EntityPtr gone = store->remove(r.entity->handle)) {
      r.entity = std::move(gone);
      kept.push_back(std::move(r));
    }
  }
  if (kept.empty()) return 0;
  const std::uint64_t n = kept.size();
  const bool record = !d.refedit || std::all_of(kept.begin(), kept.end(), [&](const ErasedRecord& r) {
                        return in_working_set(d, r.entity->handle);
                      });
  if (record) session.current()->last_erased = std::move(kept);
  return n;
}

CmdResult<std::uint64_t> erase_unlocked(Session& session, const std::vector<doc::Handle>& handles) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  std::vector<doc::Handle> free;
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = d->drawing->entity(h);
    const doc::Layer* l = e ? d->drawing->layer(e->common.layer) : nullptr;
    if (l == nullptr || !l->locked) free.push_back(h);
  }
  auto n = erase_entities(session, free);
  if (n) session.set_selection({});
  return n;
}

}  // namespace engine::erase

namespace engine::oops {

namespace {

bool any_space_holds(const doc::Drawing& d, doc::Handle h) { return d.space_of(h).has_value(); }

}  // namespace

bool is_restorable(const doc::Drawing& d, const ErasedRecord& r) {
  const doc::Handle h = r.entity->handle;
  if (h.value >= d.handle_seed) return false;
  if (any_space_holds(d, h)) return false;
  if (d.refedit && std::none_of(d.refedit->working.begin(), d.refedit->working.end(),
                                [&](const auto& w) { return w.object == h; }))
    return false;
  if (r.layout && d.space(*r.layout) == nullptr) return false;
  if (d.layer(r.entity->common.layer) == nullptr) return false;
  if (const auto* ins = doc::kind_as<doc::Insert>(*r.entity))
    if (!d.block(ins->block)) return false;
  return true;
}

std::uint64_t restore(doc::Drawing& d, const std::vector<ErasedRecord>& records, const std::vector<bool>& restorable) {
  std::unordered_map<doc::Handle, std::size_t> by_handle, follower;
  for (std::size_t i = 0; i < records.size(); ++i) by_handle.emplace(records[i].entity->handle, i);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].prev && by_handle.contains(*records[i].prev)) follower.emplace(*records[i].prev, i);
  std::vector<bool> visited(records.size(), false);
  std::uint64_t count = 0;

  auto place = [&](doc::EntityStore& store, const ErasedRecord& r) {
    const doc::Handle h = r.entity->handle;
    std::unordered_set<doc::Handle> seen;
    for (std::optional<doc::Handle> p = r.prev;;) {
      if (!p) return (void)store.move_to_front(h);
      if (!seen.insert(*p).second) break;
      if (store.contains(*p)) return (void)store.move_next_to(h, *p, true);
      auto it = by_handle.find(*p);
      if (it == by_handle.end()) break;
      p = records[it->second].prev;
    }
    seen.clear();
    for (std::optional<doc::Handle> n = r.next; n;) {
      if (!seen.insert(*n).second) break;
      if (store.contains(*n)) return (void)store.move_next_to(h, *n, false);
      auto it = by_handle.find(*n);
      if (it == by_handle.end()) break;
      n = records[it->second].next;
    }
  };
  auto handle_one = [&](std::size_t i) {
    if (!restorable[i]) return;
    const ErasedRecord& r = records[i];
    doc::EntityStore* store = d.space_mut(r.layout ? std::optional<std::string_view>(*r.layout) : std::nullopt);
    if (store == nullptr) return;
    store->insert(r.entity);
    place(*store, r);
    ++count;
  };
  for (std::size_t start = 0; start < records.size(); ++start) {
    if (records[start].prev && by_handle.contains(*records[start].prev)) continue;
    for (std::optional<std::size_t> i = start; i && !visited[*i];) {
      visited[*i] = true;
      handle_one(*i);
      auto f = follower.find(records[*i].entity->handle);
      i = f == follower.end() ? std::nullopt : std::optional<std::size_t>(f->second);
    }
  }
  return count;
}

CmdResult<std::uint64_t> restore_last(Session& session) {
  const OpenDocument* od = session.current();
  if (od == nullptr) return std::unexpected(CommandError::no_document());
  const std::vector<ErasedRecord> records = od->last_erased;
  const doc::Drawing& d = *od->drawing;
  // Objects that came back inside a block definition (other than the one being edited) stay out.
  std::unordered_set<doc::Handle> in_blocks;
  for (const auto& [name, block] : d.blocks) {
    if (od->block_editor && doc::iequals(od->block_editor->block_name, name)) continue;
    if (block->entities.size() < records.size()) {
      for (const auto& e : block->entities) in_blocks.insert(e->handle);
    } else {
      for (const auto& r : records)
        if (block->entities.contains(r.entity->handle)) in_blocks.insert(r.entity->handle);
    }
  }
  std::vector<bool> flags;
  bool any = false;
  for (const auto& r : records) {
    flags.push_back(!in_blocks.contains(r.entity->handle) && is_restorable(d, r));
    any = any || flags.back();
  }
  if (!any) return 0;
  auto dr = session.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  return restore(**dr, records, flags);
}

}  // namespace engine::oops
