// Filling the clipboard by copy and cut, and pasting it into the current drawing.
#include <fmt/format.h>

#include <unordered_set>

#include "doc/cow.hpp"
#include "doc/extents.hpp"
#include "doc/transform.hpp"
#include "engine/clipboard.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/session.hpp"

namespace engine::edit {

std::vector<doc::Entity> copies_of_handles(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing) {
  std::vector<doc::Entity> out;
  std::unordered_set<doc::Handle> seen;
  for (auto h : handles) {
    if (!seen.insert(h).second) continue;
    if (const doc::EntityPtr e = drawing.entity(h)) out.push_back(*e);
  }
  return out;
}

std::vector<doc::Handle> existing_handles(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing) {
  std::vector<doc::Handle> out;
  std::unordered_set<doc::Handle> seen;
  for (auto h : handles)
    if (seen.insert(h).second && drawing.entity(h)) out.push_back(h);
  return out;
}

}  // namespace engine::edit

namespace engine::clipboard {

namespace {

geom::Vec2 lower_left(const doc::Drawing& drawing, const std::vector<doc::Entity>& entities) {
  geom::Extents box;
  for (const auto& e : entities) box = geom::Extents::united(box, doc::extents::entity_extents(drawing, e));
  if (box.is_empty() || !box.min.is_finite()) return {0, 0};
  return box.min;
}

// The current drawing opened for a paste, the space the objects go to, and the support drawing's
// definitions merged in (the names the added blocks received).
struct PasteTarget {
  doc::Drawing* drawing = nullptr;
  std::optional<std::string> space;
  std::map<std::string, std::string> block_names;
};

CmdResult<PasteTarget> open_target(Session& session, const DrawingPtr& support) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  PasteTarget t;
  t.space = edit::current_space(*d);
  auto target = session.active_document_mut();
  if (!target) return std::unexpected(target.error());
  t.drawing = *target;
  if (support) t.block_names = merge_definitions(*t.drawing, *support);
  return t;
}

geom::Affine2 translation(double dx, double dy) {
  geom::Affine2 m;
  m.e = dx;
  m.f = dy;
  return m;
}

}  // namespace

void set_clipboard(Session& session, std::vector<doc::Entity> entities, geom::Vec2 base, doc::Drawing support,
                   ClipboardSource source) {
  Clipboard& c = session.clipboard;
  c.entities = std::move(entities);
  c.base = base;
  c.drawing = std::make_shared<doc::Drawing>(std::move(support));
  c.source = source;
  ++c.serial;
}

std::optional<std::string> can_paste(const Session& session) {
  if (!session.current()) return "no drawing open";
  if (session.clipboard.empty()) return "the clipboard is empty";
  return std::nullopt;
}

std::optional<std::string> can_paste_original(const Session& session) {
  if (auto refusal = can_paste(session)) return refusal;
  const ClipboardSource& src = session.clipboard.source;
  if (src.kind == ClipboardSource::Kind::Document && src.document == session.current()->id)
    return "the clipboard holds objects from this drawing; Paste to Original Coordinates pastes into another drawing";
  return std::nullopt;
}

CmdResult<std::vector<doc::Handle>> paste_into(Session& session, double dx, double dy) {
  const std::vector<doc::Entity> entities = session.clipboard.entities;
  const DrawingPtr support = session.clipboard.drawing;
  auto target = open_target(session, support);
  if (!target) return std::unexpected(target.error());
  doc::Drawing& drawing = *target->drawing;
  const auto& names = target->block_names;
  doc::EntityStore* store = drawing.space_mut(target->space);
  if (!store) store = &drawing.model;
  const geom::Affine2 move = translation(dx, dy);
  std::vector<doc::Handle> added;
  added.reserve(entities.size());
  for (const auto& e : entities) {
    doc::Entity copy = copy_entity_into(drawing, e, names);
    doc::transform(copy.kind, move);
    drawing.ensure_layer(copy.common.layer);
    added.push_back(copy.handle);
    store->insert(std::move(copy));
  }
  session.set_selection(added);
  return added;
}

CmdResult<PastedBlock> paste_as_block(Session& session, double x, double y) {
  if (session.clipboard.empty())
    return std::unexpected(CommandError::invalid_params("pasteblock", "the clipboard is empty"));
  const Clipboard clip = session.clipboard;
  if (!session.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& before = *session.current()->drawing;
  std::optional<std::string> name;
  for (std::uint64_t i = 0; i < 1'000'000 && !name; ++i) {
    std::string candidate = fmt::format("A$C{:08X}", static_cast<std::uint32_t>(before.handle_seed + i));
    if (!before.block(candidate)) name = std::move(candidate);
  }
  if (!name) return std::unexpected(CommandError::invalid_params("pasteblock", "no free block name"));
  auto target = open_target(session, clip.drawing);
  if (!target) return std::unexpected(target.error());
  doc::Drawing& drawing = *target->drawing;
  const auto& names = target->block_names;
  doc::Block block = doc::Block::new_(*name);
  block.base = {clip.base.x, clip.base.y, 0};
  for (const auto& e : clip.entities) {
    doc::Entity copy = copy_entity_into(drawing, e, names);
    drawing.ensure_layer(copy.common.layer);
    block.entities.insert(std::move(copy));
  }
  drawing.blocks[*name] = std::make_shared<doc::Block>(std::move(block));
  doc::Insert ref;
  ref.block = *name;
  ref.insert = {x, y, 0};
  auto h = drawing.add_entity(target->space, session.new_entity_props(), std::move(ref));
  if (!h) return std::unexpected(CommandError::from_lookup(h.error()));
  session.set_selection({*h});
  return PastedBlock{*h, *name};
}

CmdResult<std::size_t> copy_handles(Session& session, const std::vector<doc::Handle>& handles,
                                    std::optional<geom::Vec2> base) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const DrawingPtr source = d->drawing;
  std::vector<doc::Entity> copies = edit::copies_of_handles(handles, *source);
  const geom::Vec2 at = base ? *base : lower_left(*source, copies);
  doc::Drawing support = support_drawing(*source, copies);
  const std::size_t n = copies.size();
  set_clipboard(session, std::move(copies), at, std::move(support), {ClipboardSource::Kind::Document, d->id});
  return n;
}

CmdResult<CutOutcome> cut_handles(Session& session, const std::vector<doc::Handle>& handles,
                                  std::optional<geom::Vec2> base) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<doc::Handle> editable;
  std::size_t refused = 0;
  for (auto h : edit::existing_handles(handles, *d->drawing)) {
    if (session.entity_locked(h))
      ++refused;
    else
      editable.push_back(h);
  }
  CutOutcome out;
  if (refused == 1) out.message = "1 object was on a locked layer.";
  if (refused > 1) out.message = fmt::format("{} objects were on a locked layer.", refused);
  if (editable.empty()) {
    out.message = out.message ? *out.message + " Nothing was cut." : std::string("Nothing was cut.");
    return out;
  }
  auto copied = copy_handles(session, editable, base);
  if (!copied) return std::unexpected(copied.error());
  auto target = session.active_document_mut();
  if (!target) return std::unexpected(target.error());
  for (auto h : editable) (*target)->remove_entity(h);
  session.set_selection({});
  out.cut = *copied;
  return out;
}

}  // namespace engine::clipboard
