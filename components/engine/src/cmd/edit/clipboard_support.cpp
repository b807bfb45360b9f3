// The support drawing of a clipboard copy and the merge of its definitions into a target drawing.
#include <algorithm>
#include <cctype>

#include "doc/text_util.hpp"
#include "engine/clipboard.hpp"

namespace engine::clipboard {

namespace {

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

template <class Table>
void keep_named(Table& table, const Table& source, const std::unordered_set<std::string>& names) {
  table.clear();
  for (const auto& entry : source)
    if (names.contains(folded(entry.name))) table.push_back(entry);
}

template <class Table>
void add_missing(Table& target, const Table& support) {
  std::unordered_set<std::string> have;
  for (const auto& entry : target) have.insert(folded(entry.name));
  for (const auto& entry : support)
    if (have.insert(folded(entry.name)).second) target.push_back(entry);
}

bool anonymous(const doc::Block& b) { return b.anonymous || b.name.starts_with('*'); }

// The name under which a support block enters the target; none when it does not enter.
std::optional<std::string> merged_block_name(const doc::Drawing& target, const doc::Block& b) {
  const std::string up = folded(b.name);
  if (up.starts_with("*MODEL_SPACE") || up.starts_with("*PAPER_SPACE")) return std::nullopt;
  if (!target.blocks.contains(b.name) && !target.block(b.name)) return b.name;
  if (!anonymous(b)) return std::nullopt;
  const std::string stem = b.name.substr(0, b.name.find_first_of("0123456789"));
  for (std::uint32_t n = 1; n <= 1'000'000; ++n) {
    std::string candidate = stem + std::to_string(n);
    if (!target.block(candidate)) return candidate;
  }
  return std::nullopt;
}

void rename_block_refs(doc::EntityKind& kind, const std::map<std::string, std::string>& names) {
  auto mapped = [&](std::string& name) {
    if (auto it = names.find(name); it != names.end()) name = it->second;
  };
  if (auto* ins = std::get_if<doc::Insert>(&kind)) mapped(ins->block);
  if (auto* dim = std::get_if<doc::Dimension>(&kind)) {
    if (dim->block) mapped(*dim->block);
    dim->assoc.clear();
  }
  if (auto* ml = std::get_if<doc::MLeader>(&kind); ml && ml->block) mapped(ml->block->block);
}

}  // namespace

std::vector<std::string> entity_references(ReferenceSets& sets, const doc::Entity& entity) {
  sets.layers.insert(folded(entity.common.layer));
  sets.linetypes.insert(folded(entity.common.linetype));
  std::vector<std::string> follow;
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::Text> || std::is_same_v<K, doc::MText>) {
          sets.text_styles.insert(folded(k.style));
        } else if constexpr (std::is_same_v<K, doc::Attrib>) {
          sets.text_styles.insert(folded(k.text.style));
        } else if constexpr (std::is_same_v<K, doc::Insert>) {
          for (const auto& a : k.attribs) sets.text_styles.insert(folded(a.text.style));
          follow.push_back(k.block);
        } else if constexpr (std::is_same_v<K, doc::Dimension>) {
          sets.dim_styles.insert(folded(k.style));
          if (k.block) follow.push_back(*k.block);
        } else if constexpr (std::is_same_v<K, doc::Leader> || std::is_same_v<K, doc::Tolerance>) {
          sets.dim_styles.insert(folded(k.style));
        } else if constexpr (std::is_same_v<K, doc::MLeader>) {
          sets.mleader_styles.insert(folded(k.style));
          if (k.text) sets.text_styles.insert(folded(k.text->style));
          if (k.block) follow.push_back(k.block->block);
        } else if constexpr (std::is_same_v<K, doc::Table>) {
          sets.table_styles.insert(folded(k.style));
        }
      },
      entity.kind);
  return follow;
}

doc::Drawing support_drawing(const doc::Drawing& source, std::span<const doc::Entity> entities) {
  ReferenceSets sets;
  std::vector<std::string> work;
  for (const auto& e : entities)
    for (auto& name : entity_references(sets, e)) work.push_back(std::move(name));
  std::size_t scanned = 0;
  while (!work.empty()) {
    const std::string name = std::move(work.back());
    work.pop_back();
    if (!sets.blocks.insert(folded(name)).second) continue;
    const auto it = source.blocks.find(name);
    if (it == source.blocks.end() || scanned > kMaxBlockScan) continue;
    for (const auto& e : it->second->entities) {
      if (++scanned > kMaxBlockScan) break;
      for (auto& n : entity_references(sets, *e)) work.push_back(std::move(n));
    }
  }
  for (const auto& l : source.layers)
    if (sets.layers.contains(folded(l.name))) sets.linetypes.insert(folded(l.linetype));
  for (const auto& lt : source.linetypes)
    if (sets.linetypes.contains(folded(lt.name)))
      for (const auto& el : lt.elements)
        if (el.text_style) sets.text_styles.insert(folded(*el.text_style));
  for (const auto& ds : source.dim_styles)
    if (sets.dim_styles.contains(folded(ds.name))) sets.text_styles.insert(folded(ds.text_style));
  for (const auto& ms : source.mleader_styles)
    if (sets.mleader_styles.contains(folded(ms.name))) sets.text_styles.insert(folded(ms.text_style));

  doc::Drawing out = doc::Drawing::new_();
  out.header = source.header;
  keep_named(out.layers, source.layers, sets.layers);
  keep_named(out.linetypes, source.linetypes, sets.linetypes);
  keep_named(out.text_styles, source.text_styles, sets.text_styles);
  keep_named(out.dim_styles, source.dim_styles, sets.dim_styles);
  keep_named(out.mleader_styles, source.mleader_styles, sets.mleader_styles);
  keep_named(out.table_styles, source.table_styles, sets.table_styles);
  out.blocks.clear();
  for (const auto& [name, b] : source.blocks)
    if (sets.blocks.contains(folded(name))) out.blocks.emplace(name, b);
  out.layouts.clear();
  out.active_layout.reset();
  return out;
}

std::map<std::string, std::string> merge_definitions(doc::Drawing& target, const doc::Drawing& support) {
  add_missing(target.layers, support.layers);
  add_missing(target.linetypes, support.linetypes);
  add_missing(target.text_styles, support.text_styles);
  add_missing(target.dim_styles, support.dim_styles);
  add_missing(target.mleader_styles, support.mleader_styles);
  add_missing(target.table_styles, support.table_styles);
  // Names first, so that blocks nesting one another point at the names the others received.
  std::map<std::string, std::string> names;
  std::vector<std::shared_ptr<const doc::Block>> added;
  for (const auto& [name, b] : support.blocks) {
    auto given = merged_block_name(target, *b);
    if (!given) continue;
    names.emplace(name, *given);
    // Reserve the name at once: a later anonymous block must not be given the same one.
    target.blocks.emplace(*given, std::make_shared<doc::Block>(doc::Block::new_(*given)));
    added.push_back(b);
  }
  for (const auto& b : added) {
    const std::string name = names.at(b->name);
    doc::Block copy = doc::Block::new_(name);
    copy.description = b->description;
    copy.base = b->base;
    copy.annotative = b->annotative;
    copy.anonymous = b->anonymous;
    copy.explodable = b->explodable;
    copy.units = b->units;
    copy.array = b->array;
    for (const auto& e : b->entities) {
      doc::Entity c = copy_entity_into(target, *e, names);
      target.ensure_layer(c.common.layer);
      copy.entities.insert(std::move(c));
    }
    target.blocks[name] = std::make_shared<doc::Block>(std::move(copy));
  }
  return names;
}

doc::Entity copy_entity_into(doc::Drawing& target, const doc::Entity& entity,
                             const std::map<std::string, std::string>& block_names) {
  doc::Entity copy = entity;
  copy.handle = target.next_handle();
  target.handle_seed = copy.handle.value == std::numeric_limits<std::uint64_t>::max() ? doc::Drawing::kWrapRegion
                                                                                      : copy.handle.value + 1;
  rename_block_refs(copy.kind, block_names);
  return copy;
}

}  // namespace engine::clipboard
