// Colour-neutral block copies: a reference whose block would not show a colour given to it gets a
// copy of its block in which every entity is on layer 0 with colour ByBlock.
#include <map>

#include <fmt/format.h>

#include "engine/cmd/props/set.hpp"

namespace engine::props::set {

namespace {

constexpr int kMaxDepth = 8;

bool neutral(const doc::Drawing& d, std::string_view name, int depth) {
  if (depth >= kMaxDepth) return true;
  const auto b = d.block(name);
  if (!b) return true;
  for (const auto& e : b->entities) {
    if (e->common.layer != "0") return false;
    if (const auto* ins = doc::kind_as<doc::Insert>(*e)) {
      if (!neutral(d, ins->block, depth + 1)) return false;
    } else if (e->common.color != doc::Color::by_block()) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> copy_neutral(doc::Drawing& d, const std::string& name, std::map<std::string, std::string>& memo,
                                        int depth) {
  if (auto it = memo.find(name); it != memo.end()) return it->second;
  if (depth > 7) return std::nullopt;
  const auto source = d.block(name);
  if (!source) return std::nullopt;
  const std::string base = name.substr(0, name.find("$QN"));
  std::string fresh;
  for (std::uint64_t n = 1;; ++n) {
    fresh = fmt::format("{}$QN{}", base, n);
    if (!d.block(fresh)) break;
  }
  memo[name] = fresh;
  auto copy = std::make_shared<doc::Block>(*source);
  copy->name = fresh;
  std::vector<doc::Handle> handles;
  for (const auto& e : copy->entities) handles.push_back(e->handle);
  for (const doc::Handle h : handles) {
    std::optional<std::string> nested;
    if (const auto* ins = doc::kind_as<doc::Insert>(*copy->entities.get(h))) nested = copy_neutral(d, ins->block, memo, depth + 1);
    doc::Entity* e = copy->entities.get_mut(h);
    e->common.layer = "0";
    e->common.color = doc::Color::by_block();
    if (auto* ins = std::get_if<doc::Insert>(&e->kind); ins && nested) ins->block = *nested;
  }
  d.blocks[fresh] = std::move(copy);
  return fresh;
}

}  // namespace

void make_blocks_colour_neutral(doc::Drawing& d, const std::vector<doc::Handle>& kept) {
  for (const doc::Handle h : kept) {
    const doc::EntityPtr e = d.entity(h);
    const auto* ins = e ? doc::kind_as<doc::Insert>(*e) : nullptr;
    if (ins == nullptr) continue;
    const auto block = d.block(ins->block);
    if (!block || neutral(d, block->name, 0)) continue;
    std::map<std::string, std::string> memo;
    if (auto name = copy_neutral(d, block->name, memo, 0))
      (void)d.modify_entity(h, [&](doc::Entity& x) { std::get<doc::Insert>(x.kind).block = *name; });
  }
}

}  // namespace engine::props::set
