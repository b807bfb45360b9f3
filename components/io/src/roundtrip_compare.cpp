// The drawing comparison driver: spaces, blocks, tables, kept records and header variables.
#include <fmt/format.h>

#include "doc/block.hpp"
#include "io/roundtrip.hpp"

namespace io::roundtrip {

namespace {

void note_references(const doc::EntityStore& store, std::set<std::string>& names) {
  for (const auto& chunk : store.chunks())
    for (const auto& e : chunk->entities) {
      if (const auto* ins = doc::kind_as<doc::Insert>(*e)) names.insert(ascii_upper(ins->block));
      if (const auto* dim = doc::kind_as<doc::Dimension>(*e); dim && dim->block) names.insert(ascii_upper(*dim->block));
    }
}

// Anonymous blocks of the source that nothing refers to and that the save left out.
void find_unreferenced(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  std::set<std::string> referenced;
  note_references(a.model, referenced);
  for (const auto& l : a.layouts) note_references(l.entities, referenced);
  for (const auto& [name, blk] : a.blocks) note_references(blk->entities, referenced);
  for (const auto& [name, blk] : a.blocks) {
    const std::string key = ascii_upper(name);
    if (name.starts_with('*') && !key.starts_with("*MODEL_SPACE") && !key.starts_with("*PAPER_SPACE") &&
        !referenced.contains(key) && !b.block(name))
      log.unreferenced.insert(key);
  }
}

// Anonymous blocks of the source that the read-back drawing holds under other names, paired in
// name order with the read-back drawing's anonymous blocks that the source lacks.
void find_block_renames(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  std::vector<std::string> gone, fresh;
  for (const auto& [name, blk] : a.blocks)
    if (name.starts_with('*') && !b.block(name) && !log.unreferenced.contains(ascii_upper(name))) gone.push_back(name);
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
  find_unreferenced(source, reopened, log);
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
  // Records matched under new handles are counted, so that a save that renumbers shows.
  const auto tally = log.renumbered;
  for (const auto& [key, value] : tally)
    log.record(Category::Handle, Change::Changed, value.first, key,
               fmt::format("{} {} got new handles (e.g. {})", value.first, key, value.second));
  return log;
}

}  // namespace io::roundtrip
