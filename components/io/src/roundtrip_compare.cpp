// The drawing comparison driver: spaces, blocks, tables, kept records and header variables.
#include <fmt/format.h>

#include "doc/block.hpp"
#include "io/roundtrip.hpp"

namespace io::roundtrip {

namespace {

// Anonymous blocks of the source that the read-back drawing holds under other names, paired in
// name order with the read-back drawing's anonymous blocks that the source lacks.
void find_block_renames(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  std::vector<std::string> gone, fresh;
  for (const auto& [name, blk] : a.blocks)
    if (name.starts_with('*') && !b.block(name)) gone.push_back(name);
  for (const auto& [name, blk] : b.blocks)
    if (name.starts_with('*') && !a.block(name)) fresh.push_back(name);
  std::size_t j = 0;
  for (const auto& name : gone) {
    const auto& src = *a.blocks.at(name);
    // Pair with the next read-back block that holds as many entities.
    while (j < fresh.size() && b.blocks.at(fresh[j])->entities.count() != src.entities.count()) ++j;
    if (j == fresh.size()) break;
    log.block_renames.emplace(ascii_upper(name), fresh[j++]);
  }
}

}  // namespace

DiffLog compare_drawings(const doc::Drawing& source, const doc::Drawing& reopened, const RoundtripOptions& options) {
  DiffLog log(options);
  find_block_renames(source, reopened, log);
  compare_entities("Model", source.model, reopened.model, source, reopened, log);
  for (const auto& l : source.layouts)
    if (const auto* other = reopened.layout(l.name))
      compare_entities(fmt::format("Layout {}", l.name), l.entities, other->entities, source, reopened, log);
  for (const auto& [name, blk] : source.blocks) {
    auto it = log.block_renames.find(ascii_upper(name));
    auto other = reopened.block(it == log.block_renames.end() ? name : it->second);
    if (other) compare_entities(fmt::format("Block {}", name), blk->entities, other->entities, source, reopened, log);
  }
  compare_tables(source, reopened, log);
  compare_kept_records(*source.raw, *reopened.raw, log);
  compare_header(source, reopened, log);
  for (const auto& [key, value] : log.renumbered)
    if (key.ends_with(" entities"))
      log.record(Category::Handle, Change::Changed, 0, key,
                 fmt::format("{} {} got new handles (e.g. {})", value.first, key, value.second));
  return log;
}

}  // namespace io::roundtrip
