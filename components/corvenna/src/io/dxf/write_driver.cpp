// The DXF write driver: output version and encoding, the working copy, the sections in order.
#include <new>

#include <quill_dxf/codepage.hpp>
#include <quill_dxf/read.hpp>
#include <quill_dxf/utf8.hpp>
#include <quill_dxf/write.hpp>

#include "corvenna/io/dxf/dxf_writer.hpp"
#include "r12_writer.hpp"
#include "section_writer.hpp"

namespace corvenna::dxf_writer {

namespace {

// A block record without its BLOCK or ENDBLK entity gets one, so that every block is written.
void add_missing_block_markers(DwgDocument& doc) {
  std::vector<std::string> names;
  doc.block_records.for_each([&](const BlockRecord& b) {
    if (!doc.entity(b.block_entity_handle) || !doc.entity(b.block_end_handle)) names.push_back(b.name);
  });
  for (const auto& name : names) {
    Handle owner = doc.block_records.get(name)->handle;
    bool paper = quill_dxf::iequals_ascii(name, "*Paper_Space");
    if (!doc.entity(doc.block_records.get(name)->block_entity_handle)) {
      DwgEntity e;
      e.common.owner_handle = owner;
      if (paper) e.common.entity_mode = 1;
      const BlockRecord* b = doc.block_records.get(name);
      e.kind = BlockEntity{name, 0, b->base_point, b->xref_path, b->description};
      Handle h = doc.add_entity(std::move(e));
      doc.block_records.get_mut(name)->block_entity_handle = h;
    }
    if (!doc.entity(doc.block_records.get(name)->block_end_handle)) {
      DwgEntity e;
      e.common.owner_handle = owner;
      if (paper) e.common.entity_mode = 1;
      e.kind = EndBlockEntity{};
      Handle h = doc.add_entity(std::move(e));
      doc.block_records.get_mut(name)->block_end_handle = h;
    }
  }
}

bool needs_preparation(const DwgDocument& doc) {
  if (doc.table_keys_stale() || doc.has_unassigned_table_handles()) return true;
  bool missing = false;
  doc.block_records.for_each([&](const BlockRecord& b) {
    missing = missing || !doc.entity(b.block_entity_handle) || !doc.entity(b.block_end_handle);
  });
  return missing;
}

std::expected<void, CadError> write_sections(section_writer::SectionWriter& w, const DwgDocument& doc) {
  using namespace section_writer;
  for (auto section : {write_header, write_classes, write_tables, write_blocks, write_entities, write_objects,
                       write_acds_data})
    if (auto r = section(w, doc); !r) return r;
  w.out.text(0, "EOF");
  return {};
}

// R12 output takes the document as it is: no handles, blocks and names of its own.
std::expected<std::string, CadError> write_r12(const DwgDocument& doc) {
  auto cp = quill_dxf::codepage::for_writing(doc.header.code_page());
  quill_dxf::TextMode mode = cp ? quill_dxf::TextMode::code_page(*cp) : quill_dxf::TextMode::ascii();
  try {
    std::string out;
    ValueStream stream(out, mode, false);
    if (auto r = dxf_r12::write_document(stream, doc); !r) return std::unexpected(r.error());
    return out;
  } catch (const std::bad_alloc&) {
    return std::unexpected(CadError::io("out of memory while writing the DXF file"));
  }
}

}  // namespace

Handle next_free_handle(const DwgDocument& document) { return document.first_free_handle(); }

std::expected<std::string, CadError> write_document(const DwgDocument& document, const WriteOptions& options) {
  CadVersion v = options.version.value_or(document.version);
  if (options.version == CadVersion::AC1009) {
    if (options.binary)
      return std::unexpected(CadError::unsupported_version("binary DXF R12 (AC1009); write R12 as ASCII DXF"));
    return write_r12(document);
  }
  if (options.binary && v < CadVersion::AC1021) v = CadVersion::AC1024;
  CadVersion section_version = v <= CadVersion::AC1009 ? CadVersion::AC1012 : v;

  // Before AC1027 solids carry their ACIS data as text in the entity; binary data cannot go there
  // yet, and dropping it would lose the solid.
  if (section_version < CadVersion::AC1027)
    for (const auto& e : document.entities())
      if (const auto* m = std::get_if<ModelerEntity>(&e->kind); m && m->acis.binary && m->acis.sat_lines.empty())
        return std::unexpected(CadError::not_implemented("binary ACIS data of " + e->entity_type() + " " +
                                                         handle_text(e->common.handle) + " written as " +
                                                         std::string(version_name(section_version)) +
                                                         " SAT text"));

  // The working copy: the caller's document when nothing needs changing.
  std::optional<DwgDocument> owned;
  if (needs_preparation(document)) {
    owned.emplace(document);
    if (owned->table_keys_stale()) owned->sync_table_keys();
    owned->update_handle_seed();
    if (owned->has_unassigned_table_handles()) owned->assign_missing_table_handles();
    add_missing_block_markers(*owned);
  }
  const DwgDocument& doc = owned ? *owned : document;

  quill_dxf::TextMode mode = quill_dxf::TextMode::utf8();
  if (v < CadVersion::AC1021) {
    auto cp = quill_dxf::codepage::for_writing(doc.header.code_page());
    mode = cp ? quill_dxf::TextMode::code_page(*cp) : quill_dxf::TextMode::ascii();
  }
  std::size_t body = 0;
  for (const auto& e : doc.entities())
    if (!e->is_block_marker()) ++body;
  try {
    std::string out;
    out.reserve(32768 + 512 * body);
    ValueStream stream(out, mode, options.binary);
    Handle first_spare = doc.first_free_handle();
    Handle limit = first_spare + section_writer::spare_handle_count(doc);
    section_writer::SectionWriter w{stream, section_version, first_spare, limit};
    if (auto r = write_sections(w, doc); !r) return std::unexpected(r.error());
    if (options.binary) return quill_dxf::write_binary(stream.collected(), mode);
    // Code-page bytes that would read back as UTF-8 are written as ASCII with escapes instead.
    if (mode.kind == quill_dxf::TextMode::Kind::CodePage && !quill_dxf::utf8::is_ascii(out) &&
        quill_dxf::utf8::valid(out)) {
      out.clear();
      ValueStream ascii(out, quill_dxf::TextMode::ascii(), false);
      section_writer::SectionWriter wa{ascii, section_version, first_spare, limit};
      if (auto r = write_sections(wa, doc); !r) return std::unexpected(r.error());
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::unexpected(CadError::io("out of memory while writing the DXF file"));
  }
}

}  // namespace corvenna::dxf_writer
