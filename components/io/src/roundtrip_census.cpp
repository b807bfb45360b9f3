// Counting what a DXF file holds and what the drawing read from it holds, and the read check.
#include <fmt/format.h>

#include "io/dxf_write_arrows.hpp"
#include "io/roundtrip_run.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace io::roundtrip {

namespace {

std::string first_name(const quill_dxf::DxfRecord& r) {
  for (const auto& t : r.tags)
    if (t.code == 2) return ascii_upper(quill_dxf::trim_ws(t.value.to_text()));
  return {};
}

bool paper_viewport(const quill_dxf::DxfRecord& r) {
  if (r.kind != "VIEWPORT") return false;
  for (const auto& t : r.tags) {
    std::int64_t v = 0;
    if (t.code == 69 && quill_dxf::parse_int64(quill_dxf::trim_ws(t.value.to_text()), v) && v == 1) return true;
  }
  return false;
}

bool sub_record(std::string_view kind) {
  return kind == "VERTEX" || kind == "SEQEND" || kind == "ATTRIB" || kind == "ENDBLK";
}

std::map<std::string, std::uint64_t> merged(const std::map<std::string, std::uint64_t>& counts) {
  std::map<std::string, std::uint64_t> out;
  for (const auto& [k, n] : counts) {
    std::uint64_t& slot = out[k == "POLYLINE" || k == "LWPOLYLINE" ? std::string("POLYLINE+LWPOLYLINE") : k];
    slot = saturating_add(slot, n);
  }
  return out;
}

void record_count(DiffLog& log, std::uint64_t file, std::uint64_t read, std::string place, std::string detail) {
  if (file == read) return;
  log.record(Category::Read, file > read ? Change::Lost : Change::Added, file > read ? file - read : read - file,
             std::move(place), std::move(detail));
}

void compare_type_counts(DiffLog& log, std::string_view label, const std::map<std::string, std::uint64_t>& file,
                         const std::map<std::string, std::uint64_t>& read) {
  const auto a = merged(file), b = merged(read);
  std::set<std::string> keys;
  for (const auto& [k, n] : a) keys.insert(k);
  for (const auto& [k, n] : b) keys.insert(k);
  for (const auto& k : keys) {
    const std::uint64_t x = a.contains(k) ? a.at(k) : 0, y = b.contains(k) ? b.at(k) : 0;
    record_count(log, x, y, fmt::format("{} {}", label, k), fmt::format("{}: {} in the file, {} read", k, x, y));
  }
}

constexpr const char* kCheckedTables[] = {"LAYER", "LTYPE", "STYLE", "DIMSTYLE", "VIEW", "UCS"};

}  // namespace

Census drawing_census(const doc::Drawing& d) {
  Census c;
  auto count = [](const doc::EntityStore& store, std::map<std::string, std::uint64_t>& into) {
    for (const auto& chunk : store.chunks())
      for (const auto& e : chunk->entities) ++into[type_name(*e)];
  };
  count(d.model, c.entities);
  for (const auto& l : d.layouts) count(l.entities, c.entities);
  for (const auto& [name, blk] : d.blocks) count(blk->entities, c.block_entities);
  c.blocks = d.blocks.size();
  c.tables = {{"LAYER", d.layers.size()},    {"LTYPE", d.linetypes.size()},  {"STYLE", d.text_styles.size()},
              {"DIMSTYLE", d.dim_styles.size()}, {"VIEW", d.named_views.size()}, {"UCS", d.named_ucs.size()}};
  for (const auto& o : d.raw->objects) ++c.objects[o.type_name];
  c.classes = d.raw->classes.size();
  return c;
}

std::optional<Census> file_census(std::string_view bytes) {
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::tag_limit());
  if (!tags) return std::nullopt;
  Census c;
  std::set<std::string> inserted, table_blocks;
  std::vector<std::pair<std::string, std::map<std::string, std::uint64_t>>> blocks;
  for (const auto& section : quill_dxf::sections(*tags)) {
    const std::string name = ascii_upper(quill_dxf::trim_ws(section.name));
    const auto records = quill_dxf::records(section.tags);
    if (name == "BLOCKS" || name == "ENTITIES")
      for (const auto& r : records) {
        if (r.kind == "INSERT") inserted.insert(first_name(r));
        if (r.kind == "ACAD_TABLE") table_blocks.insert(first_name(r));
      }
    if (name == "ENTITIES") {
      for (const auto& r : records)
        if (r.kind != "BLOCK" && !sub_record(r.kind) && !paper_viewport(r)) ++c.entities[r.kind];
    } else if (name == "BLOCKS") {
      std::map<std::string, std::uint64_t>* current = nullptr;
      bool in_layout = false;
      for (const auto& r : records) {
        if (sub_record(r.kind)) continue;
        if (r.kind == "BLOCK") {
          const std::string block = first_name(r);
          in_layout = block.size() >= 12 && (block.starts_with("*MODEL_SPACE") || block.starts_with("*PAPER_SPACE"));
          if (!in_layout) {
            blocks.emplace_back(block, std::map<std::string, std::uint64_t>{});
            current = &blocks.back().second;
          }
          continue;
        }
        if (paper_viewport(r)) continue;
        if (in_layout)
          ++c.entities[r.kind];
        else if (current)
          ++(*current)[r.kind];
      }
    } else if (name == "TABLES") {
      for (const auto& r : records)
        if (r.kind != "TABLE" && r.kind != "ENDTAB") ++c.tables[r.kind];
    } else if (name == "OBJECTS") {
      for (const auto& r : records) ++c.objects[r.kind];
    } else if (name == "CLASSES") {
      for (const auto& r : records) c.classes += r.kind == "CLASS";
    }
  }
  for (const auto& [block, counts] : blocks) {
    if (table_blocks.contains(block) || (dxf_write::is_arrow_block_name(block) && !inserted.contains(block))) {
      ++c.generated_blocks;
      continue;
    }
    ++c.blocks;
    for (const auto& [k, n] : counts) c.block_entities[k] = saturating_add(c.block_entities[k], n);
  }
  return c;
}

DiffLog read_check(const Census& file, const doc::Drawing& drawing, const RoundtripOptions& options) {
  const Census read = drawing_census(drawing);
  DiffLog log(options);
  compare_type_counts(log, "spaces", file.entities, read.entities);
  compare_type_counts(log, "blocks", file.block_entities, read.block_entities);
  record_count(log, file.blocks, read.blocks, "BLOCK definitions",
               fmt::format("{} in the file, {} read", file.blocks, read.blocks));
  for (const char* table : kCheckedTables) {
    const std::uint64_t x = file.tables.contains(table) ? file.tables.at(table) : 0;
    const std::uint64_t y = read.tables.contains(table) ? read.tables.at(table) : 0;
    record_count(log, x, y, fmt::format("{} table", table), fmt::format("{} records in the file, {} read", x, y));
  }
  return log;
}

}  // namespace io::roundtrip
