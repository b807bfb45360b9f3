// The HEADER, CLASSES, TABLES, BLOCKS, OBJECTS and ACDSDATA sections.
#include <algorithm>

#include "section_writer.hpp"

namespace corvenna::section_writer {

namespace {

void begin_section(SectionWriter& w, const char* name) {
  w.out.text(0, "SECTION");
  w.out.text(2, name);
}

// Groups that the defaults of a new document's entries need beyond their name and flags.
void write_default_body(SectionWriter& w, std::string_view table) {
  if (table == "LTYPE") {
    w.out.text(3, "");
    w.out.integer(72, 65);
    w.out.integer(73, 0);
    w.out.real(40, 0.0);
  } else if (table == "STYLE") {
    w.out.real(40, 0.0);
    w.out.real(41, 1.0);
    w.out.real(50, 0.0);
    w.out.integer(71, 0);
    w.out.real(42, 2.5);
    w.out.text(3, "txt");
    w.out.text(4, "");
  }
}

template <typename R, typename Extra>
void write_table(SectionWriter& w, const char* name, const char* subclass, const SymbolTable<R>& table,
                 Extra&& extra, bool with_flags = true) {
  w.out.text(0, "TABLE");
  w.out.text(2, name);
  bool dimstyle = std::string_view(name) == "DIMSTYLE";
  if (w.subclassed()) {
    w.out.handle(5, table.handle);
    w.out.handle(330, 0);
    w.out.text(100, "AcDbSymbolTable");
  }
  w.out.integer(70, static_cast<std::int64_t>(table.size()));
  if (dimstyle && w.subclassed()) {
    w.out.text(100, "AcDbDimStyleTable");
    w.out.integer(71, static_cast<std::int64_t>(table.size()));
  }
  table.for_each([&](const R& r) {
    w.out.text(0, name);
    write_record_head(w, dimstyle ? 105 : 5, r.handle, r.common, table.handle);
    if (w.subclassed()) {
      w.out.text(100, "AcDbSymbolTableRecord");
      w.out.text(100, subclass);
    }
    w.out.text(2, r.name);
    if (with_flags) w.out.integer(70, r.flags);
    extra(r);
    if (r.raw_record)
      w.out.tags(r.raw_record->tags);
    else
      write_default_body(w, name);
    write_extended_data(w, r.common.extended_data);
  });
  w.out.text(0, "ENDTAB");
}

constexpr auto kNothing = [](const auto&) {};

// The head of a BLOCK or ENDBLK record, up to its subclass marker.
void write_marker_head(SectionWriter& w, const char* type, const DwgEntityCommon& c, Handle owner,
                       const char* subclass) {
  write_entity_start(w, type, c, owner);
  if (w.subclassed()) w.out.text(100, subclass);
}

}  // namespace

Result write_classes(SectionWriter& w, const DwgDocument& doc) {
  if (!w.subclassed()) return {};
  begin_section(w, "CLASSES");
  for (const auto& c : doc.classes.list()) {
    w.out.text(0, "CLASS");
    w.out.text(1, c.dxf_name);
    w.out.text(2, c.class_name);
    w.out.text(3, c.application_name);
    w.out.integer(90, c.proxy_flags);
    if (w.version >= CadVersion::AC1018) w.out.integer(91, c.instance_count);
    w.out.integer(280, c.was_a_proxy ? 1 : 0);
    w.out.integer(281, c.is_an_entity ? 1 : 0);
  }
  w.out.text(0, "ENDSEC");
  return {};
}

Result write_tables(SectionWriter& w, const DwgDocument& doc) {
  begin_section(w, "TABLES");
  write_table(w, "VPORT", "AcDbViewportTableRecord", doc.vports, kNothing);
  write_table(w, "LTYPE", "AcDbLinetypeTableRecord", doc.line_types, kNothing);
  write_table(w, "LAYER", "AcDbLayerTableRecord", doc.layers, [&](const LayerRecord& l) {
    w.out.integer(62, l.color);
    w.out.text(6, l.linetype.empty() ? std::string_view("Continuous") : std::string_view(l.linetype));
  });
  write_table(w, "STYLE", "AcDbTextStyleTableRecord", doc.text_styles, kNothing);
  write_table(w, "VIEW", "AcDbViewTableRecord", doc.views, kNothing);
  write_table(w, "UCS", "AcDbUCSTableRecord", doc.ucss, kNothing);
  write_table(w, "APPID", "AcDbRegAppTableRecord", doc.app_ids, kNothing);
  write_table(w, "DIMSTYLE", "AcDbDimStyleTableRecord", doc.dim_styles, kNothing);
  if (w.subclassed())
    write_table(
        w, "BLOCK_RECORD", "AcDbBlockTableRecord", doc.block_records,
        [&](const BlockRecord& b) {
          if (b.layout_handle) w.out.handle(340, b.layout_handle);
        },
        false);
  w.out.text(0, "ENDSEC");
  return {};
}

Result write_blocks(SectionWriter& w, const DwgDocument& doc) {
  begin_section(w, "BLOCKS");
  Result result;
  doc.block_records.for_each([&](const BlockRecord& b) {
    const DwgEntity* begin = doc.entity(b.block_entity_handle);
    const DwgEntity* end = doc.entity(b.block_end_handle);
    if (!begin || !end) return;  // the write driver gives every block record its markers
    const auto& c = begin->common;
    const auto* be = std::get_if<BlockEntity>(&begin->kind);
    write_marker_head(w, "BLOCK", c, b.handle, "AcDbBlockBegin");
    w.out.text(2, b.name);
    w.out.integer(70, be ? be->flags : 0);
    w.out.point(10, be ? be->base_point : b.base_point);
    w.out.text(3, b.name);
    w.out.text(1, be ? std::string_view(be->xref_path) : std::string_view(b.xref_path));
    if (be && !be->description.empty()) w.out.text(4, be->description);
    write_extended_data(w, c.extended_data);
    bool space = quill_dxf::iequals_ascii(b.name, "*Model_Space") || quill_dxf::iequals_ascii(b.name, "*Paper_Space");
    if (!space || !w.subclassed())
      for (Handle h : b.entity_handles)
        if (const DwgEntity* e = doc.entity(h); e && !e->is_block_marker()) write_entity(w, doc, *e);
    const auto& ec = end->common;
    write_marker_head(w, "ENDBLK", ec, b.handle, "AcDbBlockEnd");
    write_extended_data(w, ec.extended_data);
  });
  w.out.text(0, "ENDSEC");
  return result;
}

namespace {

void write_object(SectionWriter& w, const DwgObject& o, bool root) {
  w.out.text(0, o.type_name);
  // An object read without an owner is written without one (an owner of 0 is only the root's).
  write_record_head(w, 5, o.common.handle, o.common, o.common.owner_handle, root);
  if (o.raw_record) w.out.tags(o.raw_record->tags);
  if (const auto* d = std::get_if<DwgDictionary>(&o.kind)) {
    if (!o.raw_record) w.out.text(100, "AcDbDictionary");
    if (d->hard_owner) w.out.integer(280, 1);
    w.out.integer(281, d->cloning);
    for (const auto& [name, h] : d->entries) {
      w.out.text(3, name);
      bool hard = d->hard_owner || std::find(d->hard_owned_names.begin(), d->hard_owned_names.end(), name) !=
                                       d->hard_owned_names.end();
      w.out.handle(hard ? 360 : 350, h);
    }
  }
  write_extended_data(w, o.common.extended_data);
}

}  // namespace

Result write_objects(SectionWriter& w, const DwgDocument& doc) {
  if (!w.subclassed()) return {};
  begin_section(w, "OBJECTS");
  if (const DwgObject* root = doc.object(doc.root_dictionary)) write_object(w, *root, true);
  std::vector<Handle> order;
  order.reserve(doc.objects.size());
  for (const auto& [h, o] : doc.objects)
    if (h != doc.root_dictionary) order.push_back(h);
  std::sort(order.begin(), order.end());
  for (Handle h : order) write_object(w, doc.objects.at(h), false);
  w.out.text(0, "ENDSEC");
  return {};
}

Result write_acds_data(SectionWriter& w, const DwgDocument& doc) {
  if (w.version < CadVersion::AC1027 || doc.acds_section.empty()) return {};
  begin_section(w, "ACDSDATA");
  w.out.tags(doc.acds_section);
  w.out.text(0, "ENDSEC");
  return {};
}

}  // namespace corvenna::section_writer
