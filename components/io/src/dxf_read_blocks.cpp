#include "io/dxf_read_blocks.hpp"

#include "doc/text_util.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

std::vector<DxfBlock> read_blocks(Tags section, doc::Drawing& drawing, ReaderContext& ctx,
                                  std::uint64_t& table_cells, SkipCounts& skips) {
  auto records = quill_dxf::records(section);
  for (const auto& rec : records) {
    if (rec.kind != "BLOCK") continue;
    const DxfTag* flags = first_tag(rec.tags, 70);
    if (!flags || (flags->value.as_int() & 4) == 0) continue;
    ctx.xref_paths[doc::ascii_upper(text_or_empty(rec.tags, 2))] = text_or_empty(rec.tags, 1);
  }
  std::vector<DxfBlock> out;
  std::uint64_t skipped = 0;
  std::size_t i = 0;
  while (i < records.size()) {
    const auto& rec = records[i];
    if (rec.kind == "BLOCK") {
      DxfBlock block;
      block.name = text_or_empty(rec.tags, 2);
      block.description = text_or_empty(rec.tags, 4);
      block.base = point_at(rec.tags, 10);
      block.ref_flags = int_of(rec.tags, 70).value_or(0) & 12;
      std::size_t end = i + 1;
      while (end < records.size() && records[end].kind != "ENDBLK") ++end;
      ctx.current_block = doc::ascii_upper(block.name);
      std::span<const quill_dxf::DxfRecord> inner(records.data() + i + 1, end - i - 1);
      block.entities = convert_entities(inner, drawing, ctx, skipped, table_cells);
      ctx.current_block.reset();
      out.push_back(std::move(block));
      i = end + 1;
    } else if (rec.kind == "ENDBLK") {
      ++i;
    } else {
      skipped = saturating_add(skipped, 1);
      ++i;
    }
  }
  add_skip_count(skips, "BLOCKS", skipped);
  return out;
}

}  // namespace io::dxf_read
