#include "doc/array_contents.hpp"

#include <limits>

#include "doc/text_util.hpp"

namespace doc {

namespace {
std::pair<std::uint64_t, std::uint64_t> grid_counts(const ArrayParams& p) {
  if (const auto* r = std::get_if<RectArray>(&p.kind)) return {r->cols, r->rows};
  const auto& q = std::get<PolarArray>(p.kind);
  return {q.items, q.rows};
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? std::numeric_limits<std::uint64_t>::max() : out;
}
}  // namespace

std::map<ItemKey, std::string> replaced_blocks(const ArrayParams& p) {
  const auto [cols, rows] = grid_counts(p);
  std::map<ItemKey, std::string> out;
  for (const auto& r : p.replaced) {
    if (r.i < cols && r.j < rows && r.level < p.levels) out[{r.i, r.j, r.level}] = r.block;
  }
  return out;
}

std::optional<std::vector<Entity>> item_entities(const ArrayParams& p, Drawing& drawing) {
  auto items = item_transforms(p);
  if (!items) return std::nullopt;
  const auto replaced = replaced_blocks(p);
  std::vector<Entity> out;
  out.reserve(items->size());
  for (const auto& item : *items) {
    Insert ins;
    const auto it = replaced.find({item.i, item.j, item.level});
    ins.block = it != replaced.end() ? it->second : p.source;
    ins.insert = item.position;
    ins.rotation = item.rotation;
    Common c;
    c.linetype = "ByBlock";
    const Handle h = drawing.next_handle();
    drawing.handle_seed = h.value == std::numeric_limits<std::uint64_t>::max() ? Drawing::kWrapRegion : h.value + 1;
    out.push_back(Entity{h, std::move(c), std::move(ins)});
  }
  return out;
}

bool match_block_contents(ArrayParams& p, const EntityStore& block_entities) {
  const auto [cols, rows] = grid_counts(p);
  const std::uint64_t n = saturating_mul(saturating_mul(cols, rows), p.levels);
  std::vector<const Entity*> members;
  for (const auto& e : block_entities) {
    if (members.size() > n) break;
    members.push_back(e.get());
  }
  if (members.size() != n) return false;
  const auto items = item_transforms(p);
  if (!items) return false;
  std::map<ItemKey, std::size_t> index;
  for (std::size_t k = 0; k < p.replaced.size(); ++k) {
    const auto& r = p.replaced[k];
    index[{r.i, r.j, r.level}] = k;
  }
  std::optional<std::string> source;
  const std::size_t count = std::min<std::size_t>(n, items->size());
  for (std::size_t k = 0; k < count; ++k) {
    const auto* ins = kind_as<Insert>(*members[k]);
    if (!ins) return false;
    const auto& item = (*items)[k];
    if (auto it = index.find({item.i, item.j, item.level}); it != index.end()) {
      p.replaced[it->second].block = ins->block;
    } else if (!source) {
      source = ins->block;
    } else if (!iequals(*source, ins->block)) {
      return false;
    }
  }
  if (source) p.source = *source;
  return true;
}

}  // namespace doc
