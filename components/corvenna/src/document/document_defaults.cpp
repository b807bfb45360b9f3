// The default entries of a new document and the completion of a document read from DXF.
#include <algorithm>
#include <map>
#include <set>

#include "corvenna/document/dwg_document.hpp"

namespace corvenna {

namespace {

template <typename R>
R named(std::string name, Handle h) {
  R r;
  r.name = std::move(name);
  r.handle = h;
  return r;
}

// Codes whose values are handles that point at other records.
bool is_reference_code(std::int32_t c) {
  return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

void remap_tags(DxfTags& tags, const HandleRemap& remap) {
  for (auto& t : tags) {
    if (!is_reference_code(t.code)) continue;
    auto h = parse_handle(t.value.str());
    if (!h) continue;
    Handle n = remap(*h);
    if (n != *h) t.value = quill_dxf::DxfValue::text(handle_text(n));
  }
}

void remap_raw(RawRecordPtr& raw, const HandleRemap& remap) {
  if (!raw) return;
  auto copy = std::make_shared<RawRecord>(*raw);
  remap_tags(copy->tags, remap);
  raw = std::move(copy);
}

void remap_common(RecordCommon& c, const HandleRemap& remap) {
  c.owner_handle = remap(c.owner_handle);
  for (Handle& r : c.reactors) r = remap(r);
  if (c.xdictionary) c.xdictionary = remap(*c.xdictionary);
  for (auto& x : c.extended_data) remap_tags(x.values, remap);
}

}  // namespace

void DwgDocument::add_default_entries() {
  block_records.handle = 1;
  layers.handle = 2;
  text_styles.handle = 3;
  line_types.handle = 5;
  views.handle = 6;
  ucss.handle = 7;
  vports.handle = 8;
  app_ids.handle = 9;
  dim_styles.handle = 10;
  vx_table.handle = 11;
  root_dictionary = 12;
  auto layer0 = named<LayerRecord>("0", take_handle());
  (void)layers.add(std::move(layer0));
  for (const char* lt : {"ByBlock", "ByLayer", "Continuous"}) (void)line_types.add(named<LineTypeRecord>(lt, take_handle()));
  (void)text_styles.add(named<TextStyleRecord>("Standard", take_handle()));
  (void)dim_styles.add(named<DimStyleRecord>("Standard", take_handle()));
  for (const char* app : {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"})
    (void)app_ids.add(named<AppIdRecord>(app, take_handle()));
  (void)vports.add(named<VPortRecord>("*Active", take_handle()));
  for (const char* b : {"*Model_Space", "*Paper_Space"}) (void)block_records.add(named<BlockRecord>(b, take_handle()));
  index_block_records();

  add_default_objects();
}

void DwgDocument::add_default_objects() {
  DwgObject root;
  root.type_name = "DICTIONARY";
  root.common.handle = root_dictionary;
  DwgDictionary rd;
  for (const char* name : {"ACAD_COLOR", "ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MATERIAL", "ACAD_MLEADERSTYLE",
                           "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS",
                           "ACAD_TABLESTYLE", "ACAD_VISUALSTYLE"}) {
    DwgObject d;
    d.type_name = "DICTIONARY";
    d.common.handle = take_handle();
    d.common.owner_handle = root_dictionary;
    d.kind = DwgDictionary{};
    rd.entries.emplace_back(name, d.common.handle);
    objects.emplace(d.common.handle, std::move(d));
  }
  root.kind = std::move(rd);
  objects.emplace(root_dictionary, std::move(root));
}

void DwgDocument::reown_entities(const std::vector<Handle>& list, Handle owner) {
  for (Handle h : list) {
    auto it = entity_index_.find(h);
    if (it == entity_index_.end()) continue;
    auto copy = std::make_shared<DwgEntity>(*entities_[it->second]);
    copy->common.owner_handle = owner;
    entities_[it->second] = std::move(copy);
  }
  index_block_records();
}

void DwgDocument::remap_references(const HandleRemap& remap) {
  if (remap.empty()) return;
  for (auto& [h, o] : objects) {
    remap_common(o.common, remap);
    if (auto* d = std::get_if<DwgDictionary>(&o.kind))
      for (auto& [n, eh] : d->entries) eh = remap(eh);
    if (auto* l = std::get_if<LayoutObject>(&o.kind)) l->block_record = remap(l->block_record);
    remap_raw(o.raw_record, remap);
  }
  for (auto& [k, v] : xdictionary_links) v = remap(v);
  block_records.for_each_mut([&](BlockRecord& b) { b.layout_handle = remap(b.layout_handle); });
  for (auto& e : entities_) {
    auto copy = std::make_shared<DwgEntity>(*e);
    auto& c = copy->common;
    for (Handle& r : c.reactors) r = remap(r);
    if (c.xdictionary) c.xdictionary = remap(*c.xdictionary);
    for (auto& x : c.extended_data) remap_tags(x.values, remap);
    remap_raw(c.raw_record, remap);
    e = std::move(copy);
  }
}

void DwgDocument::finish_dxf_read() {
  update_handle_seed();
  std::set<Handle> taken;
  for_each_table_record([&](const TableRecordBase& r) {
    if (r.handle) taken.insert(r.handle);
  });
  for (const auto& e : entities_)
    if (!e->is_block_marker()) taken.insert(e->common.handle);
  std::vector<Handle> keys;
  for (const auto& [h, o] : objects) keys.push_back(h);
  std::sort(keys.begin(), keys.end());
  HandleRemap remap;
  for (Handle old : keys) {
    if (!taken.contains(old)) continue;
    Handle fresh = take_handle();
    auto node = objects.extract(old);
    node.key() = fresh;
    node.mapped().common.handle = fresh;
    objects.insert(std::move(node));
    remap.map.emplace(old, fresh);
  }
  if (!remap.empty()) {
    remap_references(remap);
    root_dictionary = remap(root_dictionary);
  }
  index_block_records();
}

void DwgDocument::set_layout_block_record(Handle layout_handle, Handle target) {
  auto it = objects.find(layout_handle);
  if (it == objects.end()) return;
  DwgObject& o = it->second;
  auto* layout = std::get_if<LayoutObject>(&o.kind);
  if (!layout) return;
  layout->block_record = target;
  if (BlockRecord* b = block_record_by_handle(target)) b->layout_handle = layout_handle;
  if (!o.raw_record) return;
  auto raw = std::make_shared<RawRecord>(*o.raw_record);
  bool in_layout = false, done = false;
  for (auto& t : raw->tags) {
    if (t.code == 100) in_layout = t.value.str() == "AcDbLayout";
    if (in_layout && !done && t.code == 330) {
      t.value = quill_dxf::DxfValue::text(handle_text(target));
      done = true;
    }
  }
  if (!done) raw->tags.push_back(DxfTag::text(330, handle_text(target)));
  o.raw_record = std::move(raw);
}

void DwgDocument::link_layouts() {
  std::map<Handle, Handle> layout_of;  // block record -> layout naming it
  std::set<Handle> layouts;
  for (const auto& [h, o] : objects)
    if (const auto* l = std::get_if<LayoutObject>(&o.kind)) {
      layouts.insert(h);
      if (block_record_by_handle(l->block_record) && !layout_of.contains(l->block_record))
        layout_of.emplace(l->block_record, h);
    }
  block_records.for_each_mut([&](BlockRecord& b) {
    if (layouts.contains(b.layout_handle)) return;
    auto it = layout_of.find(b.handle);
    b.layout_handle = it == layout_of.end() ? 0 : it->second;
  });
  // A layout whose block record is gone gets the block record that names it, else a paper-space
  // block of its own, so that the layout and whatever refers to it survive.
  std::vector<Handle> broken;
  for (const auto& [h, o] : objects)
    if (const auto* l = std::get_if<LayoutObject>(&o.kind); l && !block_record_by_handle(l->block_record))
      broken.push_back(h);
  std::sort(broken.begin(), broken.end());
  for (Handle lh : broken) {
    DwgObject& o = objects.at(lh);
    auto& layout = std::get<LayoutObject>(o.kind);
    Handle target = 0;
    block_records.for_each([&](const BlockRecord& b) {
      if (!target && b.layout_handle == lh) target = b.handle;
    });
    if (!target && quill_dxf::iequals_ascii(layout.name, "Model")) {
      if (const BlockRecord* m = block_records.get("*Model_Space"); m && !layout_of.contains(m->handle)) target = m->handle;
    }
    if (!target) {
      BlockRecord b;
      for (std::size_t n = 0;; ++n) {
        b.name = "*Paper_Space" + std::to_string(n);
        if (!block_records.contains(b.name)) break;
      }
      b.handle = take_handle();
      b.layout_handle = lh;
      target = b.handle;
      block_records.insert(std::move(b));
      index_block_records();
    }
    set_layout_block_record(lh, target);
    layout_of.emplace(target, lh);
  }
}

}  // namespace corvenna
