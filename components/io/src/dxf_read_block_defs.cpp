#include "io/dxf_read_block_defs.hpp"

#include <limits>
#include <map>
#include <tuple>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_write_arrows.hpp"
#include "doc/array_items.hpp"

namespace io::dxf_read {

namespace {

bool starts_with_paper_space(std::string_view upper) { return upper.size() >= 12 && upper.substr(0, 12) == "*PAPER_SPACE"; }

doc::PaperLayout* find_layout(doc::Drawing& d, std::string_view name) {
  for (auto& l : d.layouts) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

// Whether the block's entities equal the writer's own arrowhead block of that name.
bool is_writer_arrowhead(const DxfBlock& block) {
  auto arrow = dxf_write::arrow_block_name(block.name);
  if (!arrow) return false;
  auto own = dxf_write::arrow_block_entities(arrow->kind);
  if (own.size() != block.entities.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const doc::Entity& a = own[i];
    const doc::Entity& b = block.entities[i].entity;
    if (!(a.kind == b.kind) || !(a.common == b.common)) return false;
  }
  return true;
}

void add_missing_layer(doc::Drawing& d, std::unordered_set<std::string>& known, const std::string& layer) {
  std::string lower = doc::ascii_lower(layer);
  if (known.insert(lower).second) d.layers.push_back(doc::Layer::new_(layer));
}

std::uint64_t item_count(const doc::ArrayParams& p) {
  std::uint64_t a = 0, b = 0;
  if (const auto* r = std::get_if<doc::RectArray>(&p.kind)) {
    a = r->cols;
    b = r->rows;
  } else {
    const auto& q = std::get<doc::PolarArray>(p.kind);
    a = q.items;
    b = q.rows;
  }
  std::uint64_t ab = a * b;
  if (p.levels != 0 && ab > std::numeric_limits<std::uint64_t>::max() / p.levels)
    return std::numeric_limits<std::uint64_t>::max();
  return ab * p.levels;
}

}  // namespace

bool match_array_items(doc::ArrayParams& params, const doc::EntityStore& store) {
  std::uint64_t n = item_count(params);
  bool all = n == std::numeric_limits<std::uint64_t>::max();
  std::vector<doc::EntityPtr> entities;
  for (const auto& e : store) {
    if (!all && entities.size() > n) break;
    entities.push_back(e);
  }
  if (entities.size() != n) return false;
  auto items = doc::item_transforms(params);
  if (!items) return false;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::size_t> replaced;
  for (std::size_t k = 0; k < params.replaced.size(); ++k) {
    const auto& r = params.replaced[k];
    replaced.emplace(std::tuple{r.i, r.j, r.level}, k);
  }
  std::optional<std::string> source;
  std::size_t count = std::min<std::size_t>(entities.size(), items->size());
  for (std::size_t p = 0; p < count; ++p) {
    const auto* insert = doc::kind_as<doc::Insert>(*entities[p]);
    if (!insert) return false;
    const doc::ArrayItem& item = (*items)[p];
    if (auto it = replaced.find({item.i, item.j, item.level}); it != replaced.end()) {
      params.replaced[it->second].block = insert->block;
      continue;
    }
    if (!source) {
      source = insert->block;
    } else if (!doc::iequals(*source, insert->block)) {
      return false;
    }
  }
  if (source) params.source = *source;
  return true;
}

void build_blocks(doc::Drawing& d, std::vector<DxfBlock> blocks, ReaderContext& ctx, const LayoutMapping& mapping) {
  std::unordered_set<std::string> known;
  for (const auto& l : d.layers) known.insert(doc::ascii_lower(l.name));
  for (auto& block : blocks) {
    std::string key = doc::ascii_upper(block.name);
    if (key == "*MODEL_SPACE") {
      for (auto& rec : block.entities) {
        add_missing_layer(d, known, rec.entity.common.layer);
        d.model.insert(std::move(rec.entity));
      }
      continue;
    }
    if (starts_with_paper_space(key)) {
      auto it = mapping.block_layouts.find(key);
      const std::string& target = it != mapping.block_layouts.end() ? it->second : mapping.default_layout;
      if (doc::PaperLayout* layout = find_layout(d, target)) {
        for (auto& rec : block.entities) layout->entities.insert(std::move(rec.entity));
      }
      continue;
    }
    if (ctx.table_blocks.contains(key)) continue;
    if (dxf_write::is_arrow_block_name(block.name) && !ctx.referenced_blocks.contains(key) && is_writer_arrowhead(block))
      continue;
    doc::Block def = doc::Block::new_(block.name);
    def.description = std::move(block.description);
    def.base = block.base;
    if (auto it = ctx.block_settings.find(key); it != ctx.block_settings.end()) {
      def.units = it->second.units;
      def.explodable = it->second.explodable;
    }
    if (block.ref_flags & 4) {
      def.xref_path = std::string{};
      def.xref_overlay = (block.ref_flags & 8) != 0;
    } else {
      for (auto& rec : block.entities) def.entities.insert(std::move(rec.entity));
    }
    if (auto it = ctx.block_arrays.find(key); it != ctx.block_arrays.end()) {
      doc::ArrayParams copy = it->second;
      if (match_array_items(copy, def.entities)) def.array = std::move(copy);
      else ctx.refused_arrays.push_back(def.name);
    }
    if (auto it = ctx.xref_paths.find(key); it != ctx.xref_paths.end()) {
      def.xref_path = std::move(it->second);
      ctx.xref_paths.erase(it);
    }
    std::string name = def.name;
    d.blocks[name] = std::make_shared<doc::Block>(std::move(def));
  }
}

}  // namespace io::dxf_read
