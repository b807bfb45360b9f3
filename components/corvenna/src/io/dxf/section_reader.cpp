// The section loop of the library's DXF reader, the ACDSDATA section and the finishing steps.
#include <algorithm>
#include <new>
#include <unordered_set>

#include "corvenna/io/dxf/dxf_reader.hpp"
#include "section_context.hpp"

namespace corvenna {
namespace section_reader {

void skip_section(DxfPairStream& stream) {
  while (const DxfTag* t = stream.next())
    if (t->code == 0 && t->value.str() == "ENDSEC") return;
}

std::expected<NextRecord, CadError> next_record(DxfPairStream& stream, std::string_view section) {
  while (const DxfTag* t = stream.next()) {
    if (t->code != 0) continue;
    std::string_view type = t->value.str();
    if (type == "ENDSEC") return NextRecord{{}, true};
    if (type == "EOF") {
      stream.push_back();
      return std::unexpected(CadError::parse(std::string(section) + " section ended without ENDSEC"));
    }
    return NextRecord{std::string(type), false};
  }
  return std::unexpected(CadError::parse("drawing stream ended inside the " + std::string(section) + " section"));
}

namespace {

ReaderDiagnostic at(const DxfPairStream& s, std::string_view code, std::uint8_t severity, std::string message) {
  ReaderDiagnostic d = ReaderDiagnostic::make(code, severity, std::move(message));
  StreamLocation loc = s.location();
  d.offset = loc.pair_index;
  if (loc.line) d.line = loc.line;
  d.location_kind = "file-byte";
  return d;
}

// The largest handle the file's records carry (groups 5 and 105 outside the HEADER section), so
// that handles given out during the read never meet a handle the file uses further on.
Handle largest_file_handle(const DxfTags& tags) {
  Handle m = 0;
  bool in_header = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 2 && t.value.str() == "HEADER" && i > 0 && tags[i - 1].code == 0) in_header = true;
    if (t.code == 0 && t.value.str() == "ENDSEC") in_header = false;
    if (in_header || (t.code != 5 && t.code != 105)) continue;
    if (auto h = parse_handle(t.value.str())) m = std::max(m, *h);
  }
  return m;
}

// Reads ACDSDATA: per record a group 2 type name, a group 320 handle and group 310 hex chunks.
void read_acds(DxfPairStream& stream, DwgDocument& doc) {
  bool asm_data = false, handle_seen = false;
  Handle handle = 0;
  std::string buffer;
  std::vector<AcisDataRecord> records;
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  while (const DxfTag* t = stream.next()) {
    if (t->code == 0) {
      if (asm_data && !buffer.empty() && handle_seen) records.push_back({handle, std::move(buffer)});
      buffer.clear();
      if (t->value.str() == "ENDSEC") break;
      asm_data = handle_seen = false;
    } else if (t->code == 2) {
      asm_data = t->value.str() == "ASM_Data";
    } else if (t->code == 320) {
      if (auto h = parse_handle(t->value.to_text())) {
        handle = *h;
        handle_seen = true;
      }
    } else if (t->code == 310 && asm_data) {
      std::string_view v = t->value.str();
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        int hi = hexval(v[i]), lo = hexval(v[i + 1]);
        if (hi >= 0 && lo >= 0) buffer.push_back(static_cast<char>(hi * 16 + lo));
      }
    }
  }
  for (auto& r : records) {
    const DwgEntity* e = doc.entity(r.handle);
    if (!e || !std::holds_alternative<ModelerEntity>(e->kind)) continue;
    DwgEntity* m = doc.entity_mut(r.handle);
    auto& acis = std::get<ModelerEntity>(m->kind).acis;
    acis.sab_bytes = r.data;
    acis.binary = true;
    acis.data_kind = 2;
    doc.acds_records.push_back(std::move(r));
  }
}

// Table entries and table objects the document was created with keep their handles only where
// the file does not use them; a clash gets a fresh handle. `replaced` names the default entries
// the file brought again ("TABLE\nKEY"), `tables_read` the tables whose own handle the file gave.
void repair_default_handles(DwgDocument& doc, const std::set<std::string>& replaced,
                            const std::set<std::string>& tables_read) {
  std::unordered_map<Handle, int> uses;
  for (const auto& e : doc.entities()) ++uses[e->common.handle];
  for (const auto& [h, o] : doc.objects) ++uses[h];
  doc.for_each_table_record([&](const TableRecordBase& r) {
    if (r.handle) ++uses[r.handle];
  });
  struct TableRef {
    const char* name;
    Handle* handle;
  };
  std::vector<TableRef> tables = {{"LAYER", &doc.layers.handle},     {"LTYPE", &doc.line_types.handle},
                                  {"STYLE", &doc.text_styles.handle}, {"DIMSTYLE", &doc.dim_styles.handle},
                                  {"APPID", &doc.app_ids.handle},     {"VIEW", &doc.views.handle},
                                  {"VPORT", &doc.vports.handle},      {"UCS", &doc.ucss.handle},
                                  {"VX", &doc.vx_table.handle},       {"BLOCK_RECORD", &doc.block_records.handle}};
  for (const auto& t : tables) ++uses[*t.handle];
  auto renumber = [&](Handle& h) {
    if (uses[h] <= 1) return false;
    --uses[h];
    h = doc.take_handle();
    ++uses[h];
    return true;
  };
  // An empty table the file did not have needs no handle of its own.
  if (!tables_read.contains("VX") && doc.vx_table.empty()) {
    --uses[doc.vx_table.handle];
    doc.vx_table.handle = 0;
  }
  for (const auto& t : tables)
    if (!tables_read.contains(t.name) && *t.handle) renumber(*t.handle);
  auto fix = [&](auto& table, const char* name, auto&& moved) {
    table.for_each_mut([&](auto& r) {
      if (replaced.contains(std::string(name) + '\n' + table_key(r.name))) return;
      if (renumber(r.handle)) moved(r);
    });
  };
  auto none = [](auto&) {};
  fix(doc.layers, "LAYER", none);
  fix(doc.line_types, "LTYPE", none);
  fix(doc.text_styles, "STYLE", none);
  fix(doc.dim_styles, "DIMSTYLE", none);
  fix(doc.app_ids, "APPID", none);
  fix(doc.views, "VIEW", none);
  fix(doc.vports, "VPORT", none);
  fix(doc.ucss, "UCS", none);
  fix(doc.vx_table, "VX", none);
  std::vector<std::pair<std::vector<Handle>, Handle>> reowned;
  fix(doc.block_records, "BLOCK_RECORD", [&](BlockRecord& b) { reowned.emplace_back(b.entity_handles, b.handle); });
  for (auto& [list, owner] : reowned) doc.reown_entities(list, owner);
}

}  // namespace
}  // namespace section_reader

namespace dxf_reader {

using namespace section_reader;

std::expected<ReadResult, CadError> read_sections(DxfPairStream stream, const ReadOptions& options) {
  ReadResult result;
  DwgDocument& doc = result.document;
  ReadReport& report = result.report;
  report.recover = options.recover;
  doc.reserve_entities(options.capacity_hint);
  std::set<std::string> tables_read;
  // The file brings its own objects; the default ones come back only when it has none.
  doc.objects.clear();
  doc.next_handle = std::max(doc.next_handle, largest_file_handle(stream.tags()) + 1);
  std::set<std::string> replaced_defaults;
  bool objects_read = false;

  auto fail_or_note = [&](CadError err, std::string_view code, std::uint8_t sev, std::string msg) -> bool {
    if (!options.recover) return false;
    (void)err;
    doc.notes.push_counted(msg, 3);
    report.diagnostics.push(at(stream, code, sev, std::move(msg)));
    return true;
  };

  for (;;) {
    const DxfTag* t = stream.next();
    if (!t) {
      CadError e = CadError::parse("drawing stream ended before the EOF marker");
      if (!fail_or_note(e, "stream-ended-early", 5, "Drawing stream ended before the EOF marker"))
        return std::unexpected(e);
      break;
    }
    if (t->code != 0) continue;
    if (t->value.str() == "EOF") {
      report.eof_seen = true;
      break;
    }
    if (t->value.str() != "SECTION") continue;
    const DxfTag* name_tag = stream.next();
    if (!name_tag) {
      CadError e = CadError::parse("drawing stream ended before the section name");
      if (!fail_or_note(e, "section-name-missing", 6, "Drawing stream ended before the section name"))
        return std::unexpected(e);
      break;
    }
    if (name_tag->code != 2) continue;
    std::string name(name_tag->value.str());
    SectionContext ctx{stream};
    ctx.replaced_defaults = &replaced_defaults;
    ctx.tables_read = &tables_read;
    std::expected<void, CadError> done;
    bool counted = true, mode_section = true;
    try {
      if (name == "HEADER") {
        counted = mode_section = false;
        done = read_header(ctx, doc);
      } else if (name == "CLASSES") {
        counted = mode_section = false;
        done = read_classes(ctx, doc);
      } else if (name == "TABLES" || name == "BLOCKS" || name == "ENTITIES" || name == "OBJECTS") {
        ctx.recover = options.recover;
        done = name == "TABLES"     ? read_tables(ctx, doc)
               : name == "BLOCKS"   ? read_blocks(ctx, doc)
               : name == "ENTITIES" ? read_entities(ctx, doc)
                                    : read_objects(ctx, doc);
        objects_read = objects_read || ctx.objects_read;
      } else if (name == "ACDSDATA") {
        mode_section = false;
        std::size_t from = stream.location().pair_index;
        read_acds(stream, doc);
        std::size_t to = stream.location().pair_index;
        const DxfTags& all = stream.tags();
        // Everything between the name and ENDSEC, kept for writing the section back.
        if (to > from + 1) doc.acds_section.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to - 1));
      } else {
        counted = mode_section = false;
        if (name == "THUMBNAILIMAGE") doc.notes.push_counted("THUMBNAILIMAGE section skipped", 0);
        skip_section(stream);
      }
    } catch (const std::bad_alloc&) {
      done = std::unexpected(CadError::parse("out of memory while reading the " + name + " section"));
    }
    if (mode_section) {
      report.errors += ctx.failure_count;
      for (const auto& f : ctx.failures) {
        std::string msg = "Error reading " + name + " record: " + f.message;
        doc.notes.push_counted(msg, 3);
        ReaderDiagnostic d = ReaderDiagnostic::make("record-read-failed", 5, msg);
        d.section = name;
        d.location_kind = "file-byte";
        d.offset = f.location.pair_index;
        if (f.location.line) d.line = f.location.line;
        report.diagnostics.push(std::move(d));
      }
    }
    if (counted) {
      ++report.sections_read;
      report.records_read += ctx.records_read;
      report.any_section = true;
    }
    if (!done) {
      if (!options.recover) return std::unexpected(done.error());
      std::string msg = "Error reading " + name + " section: " + done.error().display();
      doc.notes.push_counted(msg, 3);
      ReaderDiagnostic d = at(stream, "section-read-failed", 6, msg);
      d.section = name;
      report.diagnostics.push(std::move(d));
      ++report.errors;
      skip_section(stream);
    }
  }

  doc.update_handle_seed();
  repair_default_handles(doc, replaced_defaults, tables_read);
  if (!objects_read) {
    doc.root_dictionary = doc.take_handle();
    doc.add_default_objects();
  }
  doc.finish_dxf_read();
  repair_dimstyle_text_styles(doc);
  repair_mleaderstyle_text_styles(doc);
  assign_layout_block_records(doc);
  doc.link_layouts();
  report.records_seen = report.records_read + report.errors;
  if (options.passthrough_text) doc.source_text = options.passthrough_text;
  return result;
}

std::expected<DwgDocument, CadError> read_document(std::string_view bytes, const ReadOptions& options) {
  auto stream = DxfPairStream::open(bytes, options.tag_limit);
  if (!stream) return std::unexpected(stream.error());
  auto r = read_sections(std::move(*stream), options);
  if (!r) return std::unexpected(r.error());
  return std::move(r->document);
}

}  // namespace dxf_reader
}  // namespace corvenna
