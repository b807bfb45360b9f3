// The BLOCKS and ENTITIES sections.
#include "corvenna/io/dxf/entity_reader.hpp"
#include "corvenna/io/dxf/record_split.hpp"
#include "section_context.hpp"

namespace corvenna::section_reader {

namespace {

// Reads one entity record into the document; false when the record failed (recovering mode).
std::expected<void, CadError> read_one(SectionContext& ctx, DwgDocument& doc, std::string_view type,
                                       Handle forced_owner) {
  auto e = entity_reader::read_entity(type, ctx.stream);
  if (!e) {
    if (!ctx.recover) return std::unexpected(e.error());
    ctx.fail(e.error().display());
    return {};
  }
  if (!*e) return {};
  if (forced_owner) (*e)->common.owner_handle = forced_owner;
  doc.add_entity(std::move(**e));
  ++ctx.records_read;
  return {};
}

// The block record of a BLOCK: found by name, else created; an unnamed block gets a name of its
// own so that its entities are not lost.
BlockRecord& block_record_for(DwgDocument& doc, std::string& name, Handle owner) {
  if (name.empty()) {
    if (BlockRecord* by_owner = doc.block_record_by_handle(owner)) {
      name = by_owner->name;
      return *by_owner;
    }
    for (std::size_t n = 0;; ++n) {
      name = "*U" + std::to_string(n);
      if (!doc.block_records.contains(name)) break;
    }
  }
  if (BlockRecord* b = doc.block_records.get_mut(name)) {
    if (b->handle == 0) b->handle = doc.take_handle();
    return *b;
  }
  BlockRecord r;
  r.name = name;
  r.handle = doc.take_handle();
  doc.block_records.insert(std::move(r));
  return *doc.block_records.get_mut(name);
}

}  // namespace

std::expected<void, CadError> read_entities(SectionContext& ctx, DwgDocument& doc) {
  for (;;) {
    auto next = next_record(ctx.stream, "ENTITIES");
    if (!next) return std::unexpected(next.error());
    if (next->done) return {};
    if (auto r = read_one(ctx, doc, next->type, 0); !r) return r;
  }
}

std::expected<void, CadError> read_blocks(SectionContext& ctx, DwgDocument& doc) {
  Handle current = 0;  // the block record of the open BLOCK
  for (;;) {
    auto next = next_record(ctx.stream, "BLOCKS");
    if (!next) return std::unexpected(next.error());
    if (next->done) return {};
    const std::string& type = next->type;
    if (type == "BLOCK" || type == "ENDBLK") {
      auto e = entity_reader::read_entity(type, ctx.stream);
      if (!e || !*e) continue;
      DwgEntity ent = std::move(**e);
      if (auto* b = std::get_if<BlockEntity>(&ent.kind)) {
        BlockRecord& rec = block_record_for(doc, b->name, ent.common.owner_handle);
        if (rec.block_entity_handle && doc.entity(rec.block_entity_handle)) {
          // A second definition of the same name: its entities go to a block of their own.
          std::string fresh;
          BlockRecord& other = block_record_for(doc, fresh, 0);
          b->name = fresh;
          ent.common.raw_record.reset();
          current = other.handle;
        } else {
          current = rec.handle;
        }
        ent.common.owner_handle = current;
        Handle h = doc.add_entity(std::move(ent));
        if (BlockRecord* r = doc.block_record_by_handle(current)) r->block_entity_handle = h;
      } else {
        if (!current) continue;  // ENDBLK without BLOCK
        ent.common.owner_handle = current;
        Handle h = doc.add_entity(std::move(ent));
        if (BlockRecord* r = doc.block_record_by_handle(current)) r->block_end_handle = h;
        current = 0;
      }
      ++ctx.records_read;
      continue;
    }
    if (auto r = read_one(ctx, doc, type, current); !r) return r;
  }
}

}  // namespace corvenna::section_reader
