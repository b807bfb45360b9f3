// The DXF document writer: section order, handle plan, BLOCKS and ENTITIES, and the kept-record splice.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_raw_ident.hpp"
#include "io/dxf_write_arrows.hpp"
#include "io/dxf_write_doc.hpp"
#include "io/dxf_write_entities.hpp"
#include "io/dxf_write_mleader.hpp"

namespace io::dxf_write {

namespace {

// The first handle above every handle of the drawing and of its kept records; handles in the
// wrap-around region are marked used instead.
void start_handles(TagWriter& w, const doc::Drawing& d) {
  std::uint64_t top = d.handle_seed;
  auto see = [&](std::uint64_t h) {
    if (h >= doc::Drawing::kWrapRegion) w.used.insert(h);
    else top = std::max(top, h + 1);
  };
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) see(e->handle.value);
  for (const auto& [h, id] : d.raw->directory) see(h.value);
  for (const doc::KeptObject& o : d.raw->objects) see(o.handle.value);
  for (const auto& [owner, members] : d.raw->sequence_handles)
    for (doc::Handle h : members) see(h.value);
  w.next = std::max<std::uint64_t>(top, 1);
}

// Paper-layout entity order: viewports numbered 1 first, then every other entity, each in store order.
std::vector<const doc::Entity*> paper_order(const doc::EntityStore& store) {
  std::vector<const doc::Entity*> out;
  out.reserve(store.size());
  for (const doc::EntityPtr& e : store)
    if (const auto* vp = doc::kind_as<doc::Viewport>(*e); vp && vp->id == 1) out.push_back(e.get());
  for (const doc::EntityPtr& e : store)
    if (const auto* vp = doc::kind_as<doc::Viewport>(*e); !vp || vp->id != 1) out.push_back(e.get());
  return out;
}

void write_entities_of(TagWriter& w, const doc::Drawing& d, const doc::EntityStore& store, std::string_view owner,
                       bool paper, const WriteContext& ctx) {
  if (paper) {
    for (const doc::Entity* e : paper_order(store)) write_entity(w, d, *e, owner, paper, ctx);
    return;
  }
  for (const doc::EntityPtr& e : store) write_entity(w, d, *e, owner, paper, ctx);
}

// BLOCK and ENDBLK: a new handle, the block record as owner, layer "0" and the subclass.
void block_marker(TagWriter& w, std::string_view type, const PlannedBlock& b, bool paper, std::string_view subclass) {
  w.push_text(0, type);
  w.push_text(5, w.alloc_handle());
  w.push_text(330, b.record);
  w.push_text(100, "AcDbEntity");
  if (paper) w.push_int(67, 1);
  w.push_text(8, "0");
  w.push_text(100, subclass);
}

void write_block(TagWriter& w, const doc::Drawing& d, const WriteContext& ctx, const PlannedBlock& b, bool paper,
                 const doc::EntityStore* entities) {
  const doc::Block* def = b.block.get();
  block_marker(w, "BLOCK", b, paper, "AcDbBlockBegin");
  w.push_text(2, b.name);
  std::int64_t flags = 0;
  if (def) {
    if (def->anonymous || def->name.starts_with('*')) flags |= 1;
    if (def->xref_path) flags |= def->xref_overlay ? 12 : 4;
  }
  w.push_int(70, flags);
  w.push_point3(10, def ? def->base : geom::Vec3{});
  w.push_text(3, b.name);
  w.push_text(1, def && def->xref_path ? std::string_view(*def->xref_path) : std::string_view());
  if (def && !def->description.empty()) w.push_text(4, def->description);
  if (entities) write_entities_of(w, d, *entities, b.record, paper, ctx);
  for (doc::Entity e : b.generated) {
    e.handle = doc::Handle(std::stoull(w.alloc_handle(), nullptr, 16));
    write_entity(w, d, e, b.record, false, ctx);
  }
  block_marker(w, "ENDBLK", b, paper, "AcDbBlockEnd");
}

void write_header(TagWriter& w, const doc::Drawing& d, DwgVersion version, std::size_t& seed_at) {
  w.push_text(0, "SECTION");
  w.push_text(2, "HEADER");
  w.push_text(9, "$ACADVER");
  w.push_text(1, version.name());
  w.push_text(9, "$DWGCODEPAGE");
  w.push_text(3, d.header.text_or("DWGCODEPAGE", "ANSI_1252"));
  geom::Extents ext = d.extents(std::nullopt);
  if (ext.max.x >= ext.min.x && ext.max.y >= ext.min.y) {
    w.push_text(9, "$EXTMIN");
    w.push_point3(10, {ext.min.x, ext.min.y, 0.0});
    w.push_text(9, "$EXTMAX");
    w.push_point3(10, {ext.max.x, ext.max.y, 0.0});
  } else {
    // Extents the model cannot measure (only kept records, say) stay as they were read.
    const doc::HeaderValue* lo = d.header.get("EXTMIN");
    const doc::HeaderValue* hi = d.header.get("EXTMAX");
    if (lo && hi && lo->if_point() && hi->if_point()) {
      w.push_text(9, "$EXTMIN");
      w.push_point3(10, *lo->if_point());
      w.push_text(9, "$EXTMAX");
      w.push_point3(10, *hi->if_point());
    }
  }
  write_header_vars(w, d);
  w.push_text(9, "$HANDSEED");
  seed_at = w.tags.size();
  w.push_text(5, "0");
  w.push_text(0, "ENDSEC");
}

void write_classes(TagWriter& w, const doc::Drawing& d) {
  w.push_text(0, "SECTION");
  w.push_text(2, "CLASSES");
  // The classes the input declared, in their order, so that kept proxy records keep their numbers.
  for (const auto& cls : d.raw->classes) {
    w.push_text(0, "CLASS");
    for (const doc::RawTag& t : cls) w.tags.push_back(dxf_raw::typed_tag(t));
  }
  w.push_text(0, "ENDSEC");
}

// The reader leaves out arrowhead blocks that are exactly the writer's own; they are made again here
// for every arrowhead block the input had and for the arrowheads the header names.
void add_arrowhead_blocks(const doc::Drawing& d, TagWriter& w, BlockPlan& plan) {
  std::set<std::string> names;
  for (const auto& [h, id] : d.raw->directory)
    if (id.type == "BLOCK_RECORD" && is_arrow_block_name(id.name)) names.insert(doc::ascii_upper(id.name));
  for (std::string_view var : {"DIMBLK", "DIMBLK1", "DIMBLK2", "DIMLDRBLK"}) {
    std::string v(doc::trim(d.header.text_or(var, "")));
    if (!v.empty() && is_arrow_block_name(v)) names.insert(doc::ascii_upper(v));
    else if (!v.empty() && is_arrow_block_name("_" + v)) names.insert(doc::ascii_upper("_" + v));
  }
  for (const std::string& n : names) {
    bool present = false;
    for (const PlannedBlock& b : plan.blocks) present = present || doc::iequals(b.name, n);
    auto arrow = arrow_block_name(n);
    if (present || !arrow) continue;
    PlannedBlock b{std::string(arrow_kind_name(arrow->kind)), w.alloc_handle(), {}, nullptr, nullptr, nullptr, {}, {}, {}, {}};
    b.generated = arrow_block_entities(arrow->kind);
    plan.blocks.push_back(std::move(b));
  }
}

bool is_class(const DxfTag& t) { return t.code == 0 && t.value.is_text() && t.value.str() == "CLASS"; }

// Instance counts of the CLASS records: every record type of the list counted by its upper-case
// name, the count written as 91 right after 90 (or over the first 91).
void class_instance_counts(DxfTags& tags) {
  std::unordered_map<std::string, std::int64_t> counts;
  std::size_t classes = 0;
  for (const DxfTag& t : tags) {
    if (t.code != 0) continue;
    if (is_class(t)) ++classes;
    else ++counts[doc::ascii_upper(t.value.to_text())];
  }
  if (classes == 0) return;
  DxfTags out;
  out.reserve(tags.size() + classes);
  for (std::size_t i = 0; i < tags.size();) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    if (!is_class(tags[i])) {
      for (std::size_t k = i; k < end; ++k) out.push_back(std::move(tags[k]));
      i = end;
      continue;
    }
    std::int64_t count = 0;
    for (std::size_t k = i + 1; k < end; ++k)
      if (tags[k].code == 1) {
        auto it = counts.find(doc::ascii_upper(tags[k].value.to_text()));
        count = it == counts.end() ? 0 : it->second;
        break;
      }
    bool has_91 = false;
    for (std::size_t k = i + 1; k < end; ++k) has_91 = has_91 || tags[k].code == 91;
    bool replaced = false;
    for (std::size_t k = i; k < end; ++k) {
      if (tags[k].code == 91 && !replaced) {
        out.push_back(DxfTag::integer(91, count));
        replaced = true;
        continue;
      }
      out.push_back(std::move(tags[k]));
      if (!has_91 && k > i && out.back().code == 90) out.push_back(DxfTag::integer(91, count));
    }
    i = end;
  }
  tags = std::move(out);
}

// AC1015 CLASS records have no instance counts.
void strip_class_counts(DxfTags& tags) {
  bool in_class = false;
  std::erase_if(tags, [&](const DxfTag& t) {
    if (t.code == 0) in_class = is_class(t);
    return in_class && t.code == 91;
  });
}

}  // namespace

std::vector<const doc::PaperLayout*> layouts_in_order(const doc::Drawing& d) {
  std::vector<const doc::PaperLayout*> out;
  for (const doc::PaperLayout& l : d.layouts) out.push_back(&l);
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->tab_order < b->tab_order; });
  if (d.active_layout) {
    auto it = std::find_if(out.begin(), out.end(), [&](auto* l) { return l->name == *d.active_layout; });
    if (it != out.end()) std::rotate(out.begin(), it, it + 1);
  }
  return out;
}

std::string paper_block_name(std::size_t i) {
  return i == 0 ? std::string("*Paper_Space") : "*Paper_Space" + std::to_string(i - 1);
}

BlockPlan plan_blocks(TagWriter& w, const doc::Drawing& d, WriteContext& ctx) {
  BlockPlan plan;
  plan.root_dictionary = w.alloc_handle();
  plan.group_dictionary = w.alloc_handle();
  plan.layout_dictionary = w.alloc_handle();
  plan.blocks.push_back({"*Model_Space", w.alloc_handle(), w.alloc_handle(), nullptr, nullptr, &d.model, {}, {}, {}, {}});
  std::vector<const doc::PaperLayout*> layouts = layouts_in_order(d);
  for (std::size_t i = 0; i < layouts.size(); ++i)
    plan.blocks.push_back(
        {paper_block_name(i), w.alloc_handle(), w.alloc_handle(), layouts[i], nullptr, &layouts[i]->entities, {}, {}, {}, {}});
  for (const auto& [name, block] : d.blocks) {
    if (!block) continue;
    // Names that would clash with the spaces written above are left out.
    std::string up = doc::ascii_upper(name);
    if (up == "*MODEL_SPACE" || up.starts_with("*PAPER_SPACE")) continue;
    plan.blocks.push_back({name, w.alloc_handle(), {}, nullptr, block, &block->entities, {}, {}, {}, {}});
  }
  add_arrowhead_blocks(d, w, plan);
  for (PlannedBlock& b : plan.blocks) {
    if (b.store) b.sort = sort_handles(*b.store);
    if (b.sort.empty()) continue;
    b.sort_dictionary = w.alloc_handle();
    b.sort_table = w.alloc_handle();
  }
  for (const PlannedBlock& b : plan.blocks) ctx.block_handles.emplace(doc::ascii_upper(b.name), b.record);
  return plan;
}

std::vector<std::pair<doc::Handle, doc::Handle>> sort_handles(const doc::EntityStore& store) {
  std::vector<doc::Handle> order;
  order.reserve(store.size());
  for (const doc::EntityPtr& e : store) order.push_back(e->handle);
  if (std::is_sorted(order.begin(), order.end())) return {};
  std::vector<doc::Handle> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<doc::Handle, doc::Handle>> out;
  out.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) out.emplace_back(order[i], sorted[i]);
  return out;
}

std::set<std::string> application_names(const doc::Drawing& d) {
  std::set<std::string> out{"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard", "VELLMORE"};
  std::set<std::string> upper;
  for (const std::string& s : out) upper.insert(doc::ascii_upper(s));
  auto add = [&](const std::vector<doc::RawTag>& tags) {
    for (const doc::RawTag& t : tags)
      if (t.code == 1001 && !t.value.empty() && upper.insert(doc::ascii_upper(doc::trim(t.value))).second)
        out.insert(std::string(doc::trim(t.value)));
  };
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) {
      add(e->common.xdata);
      if (const auto* u = doc::kind_as<doc::Unknown>(*e)) add(u->tags);
    }
  for (const auto& [h, x] : d.raw->entity_extras) add(x.xdata);
  for (const auto& [id, x] : d.raw->entry_extras) add(x.xdata);
  for (const doc::KeptObject& o : d.raw->objects) add(o.tags);
  return out;
}

void write_blocks(TagWriter& w, const doc::Drawing& d, const WriteContext& ctx, const BlockPlan& plan) {
  w.push_text(0, "SECTION");
  w.push_text(2, "BLOCKS");
  for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
    const PlannedBlock& b = plan.blocks[i];
    bool paper = b.paper != nullptr;
    // Model space and the first paper space keep their entities in ENTITIES.
    const doc::EntityStore* entities = nullptr;
    if (b.block) entities = &b.block->entities;
    else if (paper && i > 1) entities = &b.paper->entities;
    write_block(w, d, ctx, b, paper, entities);
  }
  w.push_text(0, "ENDSEC");
  w.push_text(0, "SECTION");
  w.push_text(2, "ENTITIES");
  write_entities_of(w, d, d.model, plan.blocks[0].record, false, ctx);
  if (plan.blocks.size() > 1 && plan.blocks[1].paper)
    write_entities_of(w, d, plan.blocks[1].paper->entities, plan.blocks[1].record, true, ctx);
  w.push_text(0, "ENDSEC");
}

DxfTags write_document(const doc::Drawing& d, DwgVersion version, DwgVersion content_version, bool legacy) {
  TagWriter w;
  std::size_t entities = 0;
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d)) entities += s->size();
  w.tags.reserve(1024 + 24 * entities);
  WriteContext ctx;
  ctx.content_version = content_version;
  ctx.legacy = legacy;
  ctx.plot_styles = kept_plot_styles(*d.raw);
  ctx.mleader_styles = kept_named_objects(*d.raw, "MLEADERSTYLE");
  ctx.table_styles = kept_named_objects(*d.raw, "TABLESTYLE");
  start_handles(w, d);
  add_hatch_reactors(w, d);
  prepare_image_objects(w, d, ctx);
  ctx.mline_styles.dictionary = w.alloc_handle();
  for (std::size_t i = 0; i < d.mline_styles.size(); ++i) ctx.mline_styles.handles.push_back(w.alloc_handle());
  // Scale lists came with AC1021; older files keep what was read.
  if (content_version >= DwgVersion::AC1021) {
    ctx.scales.dictionary = w.alloc_handle();
    for (std::size_t i = 0; i < d.anno_scales.size(); ++i) ctx.scales.handles.push_back(w.alloc_handle());
    ctx.scales.entries = scale_entry_names(d);
  }
  BlockPlan plan = plan_blocks(w, d, ctx);
  std::size_t seed_at = 0;
  write_header(w, d, version, seed_at);
  write_classes(w, d);
  write_tables(w, d, ctx, plan, application_names(d));
  write_blocks(w, d, ctx, plan);
  write_objects(w, d, ctx, plan);
  w.push_text(0, "EOF");
  w.tags[seed_at] = DxfTag::text(5, hex(w.next));
  std::unordered_map<std::uint64_t, std::uint64_t> renamed = reuse_input_handles(w.tags, d);
  dxf_raw::GeneratedHandles generated(w.reactors.begin(), w.reactors.end());
  for (auto& [entity, list] : generated)
    for (std::string& h : list)
      if (auto v = doc::Handle::parse_hex(h))
        if (auto it = renamed.find(v->value); it != renamed.end()) h = hex(it->second);
  dxf_raw::splice(w.tags, d, generated, version >= DwgVersion::AC1027);
  dxf_raw::write_acds_data(w.tags, *d.raw, version >= DwgVersion::AC1027);
  if (content_version == DwgVersion::AC1015) strip_class_counts(w.tags);
  else class_instance_counts(w.tags);
  return std::move(w.tags);
}

}  // namespace io::dxf_write
