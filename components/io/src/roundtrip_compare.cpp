// The drawing comparison driver: spaces, blocks, tables, kept records and header variables.
#include <algorithm>
#include <optional>
#include <unordered_map>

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
      if (const auto* ml = doc::kind_as<doc::MLeader>(*e); ml && ml->block) names.insert(ascii_upper(ml->block->block));
    }
}

std::string handles_shown(const std::vector<doc::Handle>& list, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
    if (!out.empty()) out += ", ";
    out += handle_text(list[i]);
  }
  if (list.size() > limit) out += ", …";
  return out;
}

// Anonymous blocks whose entities the read-back drawing holds under another anonymous block: each
// source block votes with its entities' handles for the read-back block that holds most of them.
void find_block_renames(const std::vector<DrawingSpace>& sa, const std::vector<DrawingSpace>& sb,
                        const HandleMap& b_handles, DiffLog& log, std::set<std::size_t>& taken) {
  for (const DrawingSpace& space : sa) {
    if (!is_anonymous_block_key(space.key) || space.store->empty()) continue;
    std::map<std::size_t, std::uint64_t> votes;
    for (const auto& e : *space.store)
      if (auto it = b_handles.find(e->handle.value); it != b_handles.end()) ++votes[it->second];
    if (votes.empty()) continue;
    auto best = votes.begin();
    for (auto it = votes.begin(); it != votes.end(); ++it)
      if (it->second > best->second) best = it;
    const DrawingSpace& target = sb[best->first];
    if (!is_anonymous_block_key(target.key) || target.key == space.key || 2 * best->second < space.store->count())
      continue;
    if (!taken.insert(best->first).second) continue;
    log.block_renames.emplace(space.key.substr(6), target.label.substr(6));
  }
}

// Anonymous blocks of the source that nothing refers to and that the save left out.
void find_unreferenced(const doc::Drawing& a, const doc::Drawing& b, const HandleMap& b_handles, DiffLog& log) {
  std::set<std::string> referenced;
  note_references(a.model, referenced);
  for (const auto& l : a.layouts) note_references(l.entities, referenced);
  for (const auto& [name, blk] : a.blocks) note_references(blk->entities, referenced);
  for (const auto& [name, blk] : a.blocks) {
    const std::string key = ascii_upper(name);
    if (name.starts_with('*') && !key.starts_with("*MODEL_SPACE") && !key.starts_with("*PAPER_SPACE") &&
        !referenced.contains(key) && !b.block(name) && !log.block_renames.contains(key) &&
        std::ranges::none_of(blk->entities, [&](const auto& e) { return b_handles.contains(e->handle.value); }))
      log.unreferenced.insert(key);
  }
}

// Anonymous blocks that the vote left without a partner, paired in name order with the read-back
// drawing's anonymous blocks that the source lacks and that hold as many entities: a writer that
// numbers the entities of its blocks anew leaves no handle to vote with.
void pair_blocks_by_size(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  std::set<std::string> targets;
  for (const auto& [from, to] : log.block_renames) targets.insert(ascii_upper(to));
  std::vector<std::string> gone, fresh;
  for (const auto& [name, blk] : a.blocks) {
    const std::string key = ascii_upper(name);
    if (name.starts_with('*') && !b.block(name) && !log.unreferenced.contains(key) &&
        !log.block_renames.contains(key))
      gone.push_back(name);
  }
  for (const auto& [name, blk] : b.blocks)
    if (name.starts_with('*') && !a.block(name) && !targets.contains(ascii_upper(name))) fresh.push_back(name);
  std::size_t j = 0;
  for (const auto& name : gone) {
    const auto& src = *a.blocks.at(name);
    while (j < fresh.size() && b.blocks.at(fresh[j])->entities.count() != src.entities.count()) ++j;
    if (j == fresh.size()) break;
    log.block_renames.emplace(ascii_upper(name), fresh[j++]);
  }
}

}  // namespace

std::vector<DrawingSpace> list_spaces(const doc::Drawing& d) {
  std::vector<DrawingSpace> out;
  out.reserve(1 + d.layouts.size() + d.blocks.size());
  out.push_back({"MODEL", "Model", &d.model});
  for (const auto& l : d.layouts)
    out.push_back({"LAYOUT " + ascii_upper(l.name), fmt::format("Layout {}", l.name), &l.entities});
  for (const auto& [name, blk] : d.blocks)
    out.push_back({"BLOCK " + ascii_upper(name), fmt::format("Block {}", name), &blk->entities});
  return out;
}

bool is_anonymous_block_key(std::string_view key) { return key.size() >= 7 && key.starts_with("BLOCK *"); }

HandleMap handle_map(const std::vector<DrawingSpace>& spaces) {
  HandleMap out;
  for (std::size_t i = 0; i < spaces.size(); ++i)
    for (const auto& e : *spaces[i].store) out.emplace(e->handle.value, i);
  return out;
}

DiffLog compare_drawings(const doc::Drawing& source, const doc::Drawing& reopened, const RoundtripOptions& options) {
  DiffLog log(options);
  const auto sa = list_spaces(source), sb = list_spaces(reopened);
  const HandleMap ha = handle_map(sa), hb = handle_map(sb);
  std::set<std::size_t> claimed;
  find_block_renames(sa, sb, hb, log, claimed);
  find_unreferenced(source, reopened, hb, log);
  pair_blocks_by_size(source, reopened, log);
  std::unordered_map<std::string, std::size_t> b_keys;
  for (std::size_t i = 0; i < sb.size(); ++i) b_keys[sb[i].key] = i;
  for (const auto& [from, to] : log.block_renames)
    if (auto it = b_keys.find("BLOCK " + ascii_upper(to)); it != b_keys.end()) claimed.insert(it->second);

  const SpaceContext ctx{source, reopened, sa, sb, ha, hb};
  MovedEntities moved;
  std::set<std::size_t> used;
  for (const DrawingSpace& space : sa) {
    std::optional<std::size_t> match;
    bool renamed = false;
    if (space.key.starts_with("BLOCK "))
      if (auto r = log.block_renames.find(space.key.substr(6)); r != log.block_renames.end()) {
        if (auto it = b_keys.find("BLOCK " + ascii_upper(r->second)); it != b_keys.end()) match = it->second;
        renamed = true;
      }
    if (!renamed)
      if (auto it = b_keys.find(space.key); it != b_keys.end() && !claimed.contains(it->second)) match = it->second;
    if (match && used.insert(*match).second) {
      compare_entities(space.label, space.store, sb[*match].store, ctx, moved, log);
      continue;
    }
    // Unmatched: its entities are lost unless the save moved them, except for the anonymous
    // blocks nothing refers to, which the table comparison sums up.
    if (is_anonymous_block_key(space.key) && log.unreferenced.contains(space.key.substr(6))) continue;
    compare_entities(space.label, space.store, nullptr, ctx, moved, log);
  }
  for (std::size_t i = 0; i < sb.size(); ++i)
    if (!used.contains(i)) compare_entities(sb[i].label, nullptr, sb[i].store, ctx, moved, log);
  for (const auto& [from_to, handles] : moved)
    log.record(Category::Handle, Change::Changed, handles.size(), from_to.first,
               fmt::format("{} entities moved from {} to {} ({})", handles.size(), from_to.first, from_to.second,
                           handles_shown(handles, 6)));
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
