#include "io/dxf_read_placement.hpp"

#include <algorithm>
#include <unordered_set>

#include "doc/cow.hpp"
#include "doc/text_util.hpp"

namespace io::dxf_read {

namespace {

bool is_paper_block(std::string_view upper) { return upper.size() >= 12 && upper.substr(0, 12) == "*PAPER_SPACE"; }

doc::PaperLayout* find_layout(doc::Drawing& d, std::string_view name) {
  for (auto& l : d.layouts) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> layout_of_owner(const std::optional<std::string>& owner, bool paper_space,
                                           const ReaderContext& ctx,
                                           const std::unordered_map<std::string, std::string>& block_layouts,
                                           const std::string& default_layout) {
  std::optional<std::string> block;
  if (owner) {
    auto it = ctx.block_record_names.find(doc::ascii_upper(doc::trim(*owner)));
    if (it != ctx.block_record_names.end()) block = doc::ascii_upper(it->second);
  }
  if (!paper_space && !(block && is_paper_block(*block))) return std::nullopt;
  if (block) {
    if (auto it = block_layouts.find(*block); it != block_layouts.end()) return it->second;
  }
  return default_layout;
}

namespace {

doc::Entity& entity_of(ReadEntity& r) { return r.entity; }
doc::Entity& entity_of(ReadEntityPtr& r) { return *r.entity; }
doc::EntityPtr take(ReadEntity& r) { return doc::make_entity(std::move(r.entity)); }
doc::EntityPtr take(ReadEntityPtr& r) { return std::move(r.entity); }

template <class Read>
void place(doc::Drawing& d, std::vector<Read>& records, const ReaderContext& ctx, const LayoutMapping& mapping) {
  std::unordered_set<std::string> known;
  for (const auto& l : d.layers) known.insert(doc::ascii_lower(l.name));
  // Layer names as written that were looked up already: a drawing uses few layers, each many times.
  std::unordered_set<std::string> checked;
  // Runs of entities share their owner: the answer is kept for the next record.
  std::optional<std::pair<std::optional<std::string>, bool>> last_owner;
  std::optional<std::string> target;
  for (auto& rec : records) {
    const std::string& layer = entity_of(rec).common.layer;
    if (!checked.contains(layer)) {
      if (known.insert(doc::ascii_lower(layer)).second) d.layers.push_back(doc::Layer::new_(layer));
      checked.insert(layer);
    }
    if (!last_owner || last_owner->first != rec.owner || last_owner->second != rec.paper) {
      target = layout_of_owner(rec.owner, rec.paper, ctx, mapping.block_layouts, mapping.default_layout);
      last_owner.emplace(rec.owner, rec.paper);
    }
    if (!target) {
      d.model.insert(take(rec));
    } else if (doc::PaperLayout* layout = find_layout(d, *target)) {
      layout->entities.insert(take(rec));
    }
  }
}

}  // namespace

void place_entities(doc::Drawing& d, std::vector<ReadEntity> records, const ReaderContext& ctx,
                    const LayoutMapping& mapping) {
  place(d, records, ctx, mapping);
}

void place_entities(doc::Drawing& d, std::vector<ReadEntityPtr> records, const ReaderContext& ctx,
                    const LayoutMapping& mapping) {
  place(d, records, ctx, mapping);
}

void apply_draw_order(doc::Drawing& d, const std::vector<SortentsTable>& tables, const NameByKey& block_record_names,
                      const LayoutMapping& mapping) {
  if (block_record_names.empty()) return;
  // The last table of each target wins.
  std::unordered_map<std::string, std::size_t> last;
  std::vector<std::pair<std::string, std::size_t>> order;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    auto it = block_record_names.find(tables[i].owner);
    if (it == block_record_names.end()) continue;
    std::string upper = doc::ascii_upper(it->second);
    std::string key;
    if (is_paper_block(upper)) {
      auto m = mapping.block_layouts.find(upper);
      key = (m != mapping.block_layouts.end() ? m->second : mapping.default_layout);
      key.push_back('\0');
      key += "paper";
    } else {
      key = upper;
    }
    if (last.insert_or_assign(key, i).second) order.emplace_back(key, i);
  }
  for (const auto& [key, first_index] : order) {
    const SortentsTable& table = tables[last[key]];
    const std::string& name = block_record_names.at(table.owner);
    std::string upper = doc::ascii_upper(name);
    if (upper == "*MODEL_SPACE") {
      d.model.apply_sort_handles(table.sort_handles);
    } else if (is_paper_block(upper)) {
      std::string layout_name = key.substr(0, key.find('\0'));
      if (doc::PaperLayout* layout = find_layout(d, layout_name)) layout->entities.apply_sort_handles(table.sort_handles);
    } else if (auto it = d.blocks.find(name); it != d.blocks.end()) {
      doc::make_mut(it->second).entities.apply_sort_handles(table.sort_handles);
    }
  }
}

}  // namespace io::dxf_read
