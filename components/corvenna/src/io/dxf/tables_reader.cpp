// The TABLES section: the ten symbol tables, each entry with its typed fields and kept groups.
#include <memory>

#include "corvenna/io/dxf/record_split.hpp"
#include "section_context.hpp"

namespace corvenna::section_reader {

namespace {

using namespace dxf_records;

// Fills the base of a table record from its groups; the subclass markers go (the writer puts
// them), the name (2) and, except for block records, the flags (70) are taken out.
void fill_base(TableRecordBase& r, SplitRecord rec, bool take_flags) {
  r.handle = rec.common.handle;
  r.common = std::move(rec.common);
  r.common.handle = 0;
  auto raw = std::make_shared<RawRecord>();
  raw->subclassed = rec.subclassed;
  bool name_seen = false, flags_seen = !take_flags;
  for (auto& t : rec.rest) {
    if (t.code == 100) continue;
    if (!name_seen && t.code == 2) {
      r.name = t.value.to_text();
      name_seen = true;
      continue;
    }
    if (!flags_seen && t.code == 70) {
      r.flags = static_cast<std::int32_t>(t.value.as_int());
      flags_seen = true;
      continue;
    }
    raw->tags.push_back(std::move(t));
  }
  r.raw_record = std::move(raw);
}

// Takes the typed groups of a record out of its kept groups.
template <typename F>
void take_out(TableRecordBase& r, F&& f) {
  auto raw = std::make_shared<RawRecord>(*r.raw_record);
  DxfTags keep;
  for (auto& t : raw->tags)
    if (!f(t)) keep.push_back(std::move(t));
  raw->tags = std::move(keep);
  r.raw_record = std::move(raw);
}

template <typename R>
void file_entry(SectionContext& ctx, SymbolTable<R>& table, const char* table_name, R r, bool disambiguate) {
  std::string key = std::string(table_name) + '\n' + table_key(r.name);
  bool replaces_default = table.contains(r.name) && !ctx.replaced_defaults->contains(key);
  ctx.replaced_defaults->insert(key);
  if (replaces_default || !disambiguate)
    table.insert(std::move(r));
  else
    table.add_disambiguated(std::move(r));
}

void read_entry(SectionContext& ctx, DwgDocument& doc, const std::string& table, DxfTags body) {
  SplitRecord rec = split_head(std::move(body), table == "DIMSTYLE" ? 105 : 5);
  auto base = [&](auto r, bool flags = true) {
    fill_base(r, std::move(rec), flags);
    return r;
  };
  if (table == "LAYER") {
    LayerRecord r = base(LayerRecord{});
    r.linetype.clear();
    take_out(r, [&](const DxfTag& t) {
      if (t.code == 62) r.color = static_cast<std::int16_t>(t.value.as_int());
      else if (t.code == 6) r.linetype = t.value.to_text();
      else return false;
      return true;
    });
    file_entry(ctx, doc.layers, "LAYER", std::move(r), false);
  } else if (table == "LTYPE") {
    file_entry(ctx, doc.line_types, "LTYPE", base(LineTypeRecord{}), false);
  } else if (table == "STYLE") {
    file_entry(ctx, doc.text_styles, "STYLE", base(TextStyleRecord{}), true);
  } else if (table == "DIMSTYLE") {
    file_entry(ctx, doc.dim_styles, "DIMSTYLE", base(DimStyleRecord{}), false);
  } else if (table == "APPID") {
    file_entry(ctx, doc.app_ids, "APPID", base(AppIdRecord{}), false);
  } else if (table == "VIEW") {
    file_entry(ctx, doc.views, "VIEW", base(ViewRecord{}), false);
  } else if (table == "VPORT") {
    file_entry(ctx, doc.vports, "VPORT", base(VPortRecord{}), true);
  } else if (table == "UCS") {
    file_entry(ctx, doc.ucss, "UCS", base(UcsRecord{}), false);
  } else if (table == "VX_TABLE_RECORD" || table == "VX") {
    file_entry(ctx, doc.vx_table, "VX", base(VxRecord{}), true);
  } else if (table == "BLOCK_RECORD") {
    BlockRecord r = base(BlockRecord{}, false);
    take_out(r, [&](const DxfTag& t) {
      if (t.code != 340 || r.layout_handle) return false;
      r.layout_handle = pair_handle(t);
      return true;
    });
    if (const BlockRecord* old = doc.block_records.get(r.name)) r.entity_handles = old->entity_handles;
    // Entities name their block record as owner, so it needs its handle now.
    if (r.handle == 0) r.handle = doc.take_handle();
    file_entry(ctx, doc.block_records, "BLOCK_RECORD", std::move(r), false);
  } else {
    return;
  }
  ++ctx.records_read;
}

Handle* table_handle(DwgDocument& doc, const std::string& name) {
  if (name == "LAYER") return &doc.layers.handle;
  if (name == "LTYPE") return &doc.line_types.handle;
  if (name == "STYLE") return &doc.text_styles.handle;
  if (name == "DIMSTYLE") return &doc.dim_styles.handle;
  if (name == "APPID") return &doc.app_ids.handle;
  if (name == "VIEW") return &doc.views.handle;
  if (name == "VPORT") return &doc.vports.handle;
  if (name == "UCS") return &doc.ucss.handle;
  if (name == "VX_TABLE_RECORD" || name == "VX") return &doc.vx_table.handle;
  if (name == "BLOCK_RECORD") return &doc.block_records.handle;
  return nullptr;
}

}  // namespace

std::expected<void, CadError> read_tables(SectionContext& ctx, DwgDocument& doc) {
  std::string table;
  while (const DxfTag* t = ctx.stream.next()) {
    if (t->code != 0) continue;
    std::string_view kind = t->value.str();
    if (kind == "ENDSEC") return {};
    if (kind == "TABLE") {
      DxfTags head = read_body(ctx.stream);
      table = text_of(head, 2);
      if (Handle* h = table_handle(doc, table)) {
        SplitRecord rec = split_head(std::move(head));
        if (rec.common.handle) {
          *h = rec.common.handle;
          ctx.tables_read->insert(table == "VX_TABLE_RECORD" ? "VX" : table);
        }
      }
      continue;
    }
    if (kind == "ENDTAB") {
      table.clear();
      read_body(ctx.stream);
      continue;
    }
    std::string entry_kind(kind);
    DxfTags body = read_body(ctx.stream);
    if (entry_kind != table && !(table == "VX" && entry_kind == "VX_TABLE_RECORD")) {
      if (!ctx.recover) return std::unexpected(CadError::parse("table entry " + entry_kind + " outside its table"));
      // A lost table head: the entry still goes to the table its record name says.
      if (!table_handle(doc, entry_kind)) {
        ctx.fail("entry " + entry_kind + " outside its table");
        continue;
      }
      doc.notes.push_counted("Table entry " + entry_kind + " outside its table read into the " + entry_kind +
                                 " table",
                             3);
      read_entry(ctx, doc, entry_kind, std::move(body));
      continue;
    }
    read_entry(ctx, doc, table, std::move(body));
  }
  return std::unexpected(CadError::parse("drawing stream ended inside the TABLES section"));
}

}  // namespace corvenna::section_reader
