#include "corvenna/document/dwg_document.hpp"

#include <algorithm>
#include <limits>

namespace corvenna {

namespace {
constexpr Handle kMax = std::numeric_limits<Handle>::max();
Handle plus_one(Handle h) { return h == kMax ? kMax : h + 1; }
}  // namespace

DxfClass DxfClass::object_class(std::string dxf_name, std::string class_name) {
  DxfClass c;
  c.dxf_name = std::move(dxf_name);
  c.class_name = std::move(class_name);
  c.application_name = "ObjectDBX Classes";
  c.item_class_id = 499;
  return c;
}

void DxfClassList::insert(DxfClass c) {
  std::string key = table_key(c.dxf_name);
  if (auto it = index_.find(key); it != index_.end()) {
    list_[it->second] = std::move(c);
    return;
  }
  index_.emplace(std::move(key), list_.size());
  list_.push_back(std::move(c));
}

const DxfClass* DxfClassList::get(std::string_view dxf_name) const {
  auto it = index_.find(table_key(dxf_name));
  return it == index_.end() ? nullptr : &list_[it->second];
}

DwgDocument::DwgDocument() { add_default_entries(); }

Handle DwgDocument::take_handle() {
  Handle h = std::max(next_handle, header.handseed);
  next_handle = h + 1;
  header.handseed = h + 1;
  return h;
}

void DwgDocument::for_each_table_record(const std::function<void(TableRecordBase&)>& f) {
  layers.for_each_mut(f);
  line_types.for_each_mut(f);
  text_styles.for_each_mut(f);
  dim_styles.for_each_mut(f);
  app_ids.for_each_mut(f);
  views.for_each_mut(f);
  vports.for_each_mut(f);
  ucss.for_each_mut(f);
  vx_table.for_each_mut(f);
  block_records.for_each_mut(f);
}

void DwgDocument::for_each_table_record(const std::function<void(const TableRecordBase&)>& f) const {
  layers.for_each(f);
  line_types.for_each(f);
  text_styles.for_each(f);
  dim_styles.for_each(f);
  app_ids.for_each(f);
  views.for_each(f);
  vports.for_each(f);
  ucss.for_each(f);
  vx_table.for_each(f);
  block_records.for_each(f);
}

Handle DwgDocument::update_handle_seed() {
  next_handle = first_free_handle();
  header.handseed = std::max(header.handseed, next_handle);
  return header.handseed;
}

Handle DwgDocument::first_free_handle() const {
  Handle m = next_handle;
  auto raise = [&](Handle h) { m = std::max(m, plus_one(h)); };
  for (Handle t : {layers.handle, line_types.handle, text_styles.handle, dim_styles.handle, app_ids.handle,
                   views.handle, vports.handle, ucss.handle, vx_table.handle, block_records.handle})
    raise(t);
  for_each_table_record([&](const TableRecordBase& r) { raise(r.handle); });
  block_records.for_each([&](const BlockRecord& b) {
    raise(b.block_entity_handle);
    raise(b.block_end_handle);
    for (Handle h : b.entity_handles) raise(h);
  });
  for (const auto& e : entities_) {
    raise(e->common.handle);
    auto subs = [&](const std::vector<SubRecord>& members, const std::optional<SubRecord>& seqend) {
      for (const auto& m : members) raise(m.common.handle);
      if (seqend) raise(seqend->common.handle);
    };
    if (const auto* p = std::get_if<PolylineEntity>(&e->kind)) subs(p->vertices, p->seqend);
    if (const auto* i = std::get_if<InsertEntity>(&e->kind)) subs(i->attribs, i->seqend);
  }
  for (const auto& [h, o] : objects) {
    raise(h);
    raise(o.common.handle);
  }
  return std::max(header.handseed, m);
}

bool DwgDocument::has_unassigned_table_handles() const {
  bool any = false;
  for_each_table_record([&](const TableRecordBase& r) { any = any || r.handle == 0; });
  return any;
}

void DwgDocument::assign_missing_table_handles() {
  for_each_table_record([&](TableRecordBase& r) {
    if (r.handle == 0) r.handle = take_handle();
  });
  index_block_records();
}

bool DwgDocument::table_keys_stale() const {
  return layers.keys_stale() || line_types.keys_stale() || text_styles.keys_stale() || dim_styles.keys_stale() ||
         app_ids.keys_stale() || views.keys_stale() || vports.keys_stale() || ucss.keys_stale() ||
         vx_table.keys_stale() || block_records.keys_stale();
}

std::size_t DwgDocument::sync_table_keys() {
  auto lay = layers.sync_keys();
  auto lt = line_types.sync_keys();
  auto ts = text_styles.sync_keys();
  std::size_t n = lay.size() + lt.size() + ts.size() + dim_styles.sync_keys().size() + app_ids.sync_keys().size() +
                  views.sync_keys().size() + vports.sync_keys().size() + ucss.sync_keys().size() +
                  vx_table.sync_keys().size() + block_records.sync_keys().size();
  if (n == 0) return 0;
  auto renamed = [](const std::vector<KeyRename>& list, const std::string& name) -> const std::string* {
    std::string key = table_key(name);
    for (const auto& r : list)
      if (r.old_key == key) return &r.name;
    return nullptr;
  };
  struct HeaderName {
    const char* var;
    int code;
    const std::vector<KeyRename>* list;
  };
  for (const HeaderName& hn : {HeaderName{"$CLAYER", 8, &lay}, HeaderName{"$CELTYPE", 6, &lt},
                               HeaderName{"$TEXTSTYLE", 7, &ts}}) {
    if (auto t = header.text(hn.var))
      if (const std::string* to = renamed(*hn.list, *t)) header.set(hn.var, {DxfTag::text(hn.code, *to)});
  }
  for (auto& e : entities_) {
    const std::string* l = renamed(lay, e->common.layer);
    const std::string* t = e->common.linetype.empty() ? nullptr : renamed(lt, e->common.linetype);
    if (!l && !t) continue;
    auto copy = std::make_shared<DwgEntity>(*e);
    if (l) copy->common.layer = *l;
    if (t) copy->common.linetype = *t;
    copy->common.raw_record.reset();
    e = std::move(copy);
  }
  layers.for_each_mut([&](LayerRecord& r) {
    if (const std::string* t = renamed(lt, r.linetype)) r.linetype = *t;
  });
  index_block_records();
  return n;
}

bool DwgDocument::handle_in_use(Handle h) const {
  if (entity_index_.contains(h) || objects.contains(h)) return true;
  bool found = false;
  for_each_table_record([&](const TableRecordBase& r) { found = found || r.handle == h; });
  return found;
}

void DwgDocument::index_block_records() {
  block_by_handle_.clear();
  block_records.for_each([&](const BlockRecord& b) {
    if (b.handle) block_by_handle_.emplace(b.handle, b.name);
  });
}

BlockRecord* DwgDocument::block_record_by_handle(Handle h) {
  if (h == 0) return nullptr;
  auto it = block_by_handle_.find(h);
  if (it != block_by_handle_.end()) {
    BlockRecord* b = block_records.get_mut(it->second);
    if (b && b->handle == h) return b;
  }
  index_block_records();
  it = block_by_handle_.find(h);
  if (it == block_by_handle_.end()) return nullptr;
  BlockRecord* b = block_records.get_mut(it->second);
  return b && b->handle == h ? b : nullptr;
}

const BlockRecord* DwgDocument::block_record_by_handle(Handle h) const {
  if (h == 0) return nullptr;
  const BlockRecord* out = nullptr;
  block_records.for_each([&](const BlockRecord& b) {
    if (!out && b.handle == h) out = &b;
  });
  return out;
}

void DwgDocument::reserve_entities(std::size_t n) {
  entities_.reserve(entities_.size() + n);
  entity_index_.reserve(entity_index_.size() + n);
}

Handle DwgDocument::add_entity(DwgEntity e) {
  Handle h = e.common.handle;
  if (h == 0 || entity_index_.contains(h) || objects.contains(h)) {
    h = take_handle();
    e.common.handle = h;
  } else if (h >= next_handle) {
    next_handle = plus_one(h);
    header.handseed = std::max(header.handseed, next_handle);
  }
  // Sequence members and their SEQEND get handles of their own too.
  auto seal = [&](std::vector<SubRecord>& members, std::optional<SubRecord>& seqend, bool needs_end) {
    for (auto& m : members) {
      if (m.common.handle == 0 || entity_index_.contains(m.common.handle)) m.common.handle = take_handle();
      m.common.owner_handle = h;
    }
    if (!seqend && needs_end) {
      seqend = SubRecord{"SEQEND", {}, {}, std::nullopt};
      seqend->common.layer = e.common.layer;
    }
    if (seqend) {
      if (seqend->common.handle == 0 || entity_index_.contains(seqend->common.handle)) seqend->common.handle = take_handle();
      seqend->common.owner_handle = h;
    }
  };
  if (auto* p = std::get_if<PolylineEntity>(&e.kind)) seal(p->vertices, p->seqend, true);
  if (auto* i = std::get_if<InsertEntity>(&e.kind)) seal(i->attribs, i->seqend, !i->attribs.empty());
  BlockRecord* owner = block_record_by_handle(e.common.owner_handle);
  if (!owner) {
    bool paper = e.common.entity_mode && *e.common.entity_mode == 1;
    owner = block_records.get_mut(paper ? "*Paper_Space" : "*Model_Space");
    if (!owner) owner = block_records.get_mut("*Model_Space");
    if (owner) e.common.owner_handle = owner->handle;
  }
  if (owner && !e.is_block_marker()) owner->entity_handles.push_back(h);
  entity_index_.emplace(h, entities_.size());
  entities_.push_back(std::make_shared<const DwgEntity>(std::move(e)));
  return h;
}

const DwgEntity* DwgDocument::entity(Handle h) const {
  auto it = entity_index_.find(h);
  return it == entity_index_.end() ? nullptr : entities_[it->second].get();
}

DwgEntity* DwgDocument::entity_mut(Handle h) {
  auto it = entity_index_.find(h);
  if (it == entity_index_.end()) return nullptr;
  auto& slot = entities_[it->second];
  auto own = std::make_shared<DwgEntity>(*slot);  // a private copy: the old value may be shared
  own->common.raw_record.reset();
  DwgEntity* p = own.get();
  slot = std::move(own);
  return p;
}

std::optional<DwgEntity> DwgDocument::take_entity(Handle h) {
  auto it = entity_index_.find(h);
  if (it == entity_index_.end()) return std::nullopt;
  std::size_t pos = it->second;
  DwgEntity out = *entities_[pos];
  entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(pos));
  entity_index_.erase(it);
  for (auto& [k, p] : entity_index_)
    if (p > pos) --p;
  if (BlockRecord* b = block_record_by_handle(out.common.owner_handle)) std::erase(b->entity_handles, h);
  return out;
}

const DwgObject* DwgDocument::object(Handle h) const {
  auto it = objects.find(h);
  return it == objects.end() ? nullptr : &it->second;
}

DwgObject* DwgDocument::object_mut(Handle h) {
  auto it = objects.find(h);
  if (it == objects.end()) return nullptr;
  return &it->second;
}

std::optional<Handle> DwgDocument::xdictionary_handle(Handle h) const {
  if (const DwgEntity* e = entity(h); e && e->common.xdictionary && *e->common.xdictionary) return e->common.xdictionary;
  if (auto it = xdictionary_links.find(h); it != xdictionary_links.end() && it->second) return it->second;
  if (const DwgObject* o = object(h); o && o->common.xdictionary && *o->common.xdictionary) return o->common.xdictionary;
  return std::nullopt;
}

}  // namespace corvenna
