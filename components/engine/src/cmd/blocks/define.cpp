#include <set>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";

CommandError bad(std::string message) { return CommandError::invalid_params_owned("block", std::move(message)); }

template <class F>
void each_space(const doc::Drawing& d, F&& f) {
  f(d.model, std::optional<std::string>{}, std::optional<std::string>{});
  for (const auto& l : d.layouts) f(l.entities, std::optional<std::string>(l.name), std::optional<std::string>{});
  for (const auto& [name, b] : d.blocks) f(b->entities, std::optional<std::string>{}, std::optional<std::string>(name));
}

}  // namespace

bool valid_symbol_name(std::string_view name) {
  if (doc::trim(name).empty() || name.size() > 255) return false;
  if (name.front() == '*') return false;
  return name.find_first_of(kForbidden) == std::string_view::npos;
}

std::optional<std::string> referenced_block_name(const doc::Entity& e) {
  if (auto* ins = std::get_if<doc::Insert>(&e.kind)) return ins->block;
  if (auto* dim = std::get_if<doc::Dimension>(&e.kind)) return dim->block;
  if (auto* ml = std::get_if<doc::MLeader>(&e.kind); ml && ml->block) return ml->block->block;
  return std::nullopt;
}

bool references_block(const doc::Drawing& d, const std::vector<doc::EntityPtr>& objects, std::string_view name) {
  std::vector<std::string> work;
  for (const auto& e : objects)
    if (auto n = referenced_block_name(*e)) work.push_back(std::move(*n));
  std::set<std::string> visited;
  while (!work.empty()) {
    const std::string n = std::move(work.back());
    work.pop_back();
    if (doc::iequals(n, name)) return true;
    if (!visited.insert(doc::ascii_upper(n)).second) continue;
    if (auto b = d.block(n))
      for (const auto& e : b->entities)
        if (auto r = referenced_block_name(*e)) work.push_back(std::move(*r));
  }
  return false;
}

std::vector<ReferenceSite> block_references(const doc::Drawing& d, std::string_view name) {
  std::vector<ReferenceSite> out;
  each_space(d, [&](const doc::EntityStore& store, const std::optional<std::string>& layout,
                    const std::optional<std::string>& in_block) {
    for (const auto& e : store)
      if (auto* ins = std::get_if<doc::Insert>(&e->kind); ins && doc::iequals(ins->block, name))
        out.push_back({e->handle, layout, in_block});
  });
  return out;
}

std::vector<const doc::Attrib*> attribute_definitions(const doc::Block& block) {
  std::vector<const doc::Attrib*> out;
  for (const auto& e : block.entities)
    if (auto* a = std::get_if<doc::Attrib>(&e->kind)) out.push_back(a);
  return out;
}

CmdResult<std::optional<doc::Handle>> make_block(Session& session, const std::string& name, geom::Vec2 base,
                                                 const std::vector<doc::Handle>& sources, KeepMode keep,
                                                 std::string description) {
  if (!valid_symbol_name(name)) return std::unexpected(bad("invalid block name"));
  const OpenDocument* od = session.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  std::vector<doc::EntityPtr> copies;
  for (auto h : sources)
    if (auto e = d.entity(h)) copies.push_back(std::move(e));
  if (copies.empty()) return std::unexpected(bad("no objects selected"));
  if (references_block(d, copies, name)) return std::unexpected(bad("Block \"" + name + "\" references itself."));
  if (d.refedit && doc::iequals(d.refedit->block, name))
    return std::unexpected(bad("Block \"" + name + "\" is being edited in place; finish with REFCLOSE first."));
  const auto existing = d.block(name);
  const std::string stored = existing && doc::iequals(existing->name, name) ? existing->name : name;
  auto dr = session.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& m = **dr;
  auto block = std::make_shared<doc::Block>(doc::Block::new_(stored));
  block->base = geom::Vec3{base.x, base.y, 0.0};
  block->description = std::move(description);
  for (const auto& src : copies) {
    doc::Entity copy = *src;
    copy.handle = m.next_handle();
    m.handle_seed = copy.handle.value + 1;
    block->entities.insert(std::move(copy));
  }
  m.blocks.erase(stored);
  m.blocks[stored] = std::move(block);
  if (keep != KeepMode::Retain)
    for (auto h : sources) m.remove_entity(h);
  session.set_selection({});
  if (keep != KeepMode::Convert) return std::optional<doc::Handle>{};
  auto h = insert_block_reference(session, stored, base, {1.0, 1.0, 1.0}, 0.0, std::nullopt,
                                  nlohmann::ordered_json::object(), InsertGrid{});
  if (!h) return std::unexpected(h.error());
  return std::optional<doc::Handle>(*h);
}

}  // namespace engine::blocks
