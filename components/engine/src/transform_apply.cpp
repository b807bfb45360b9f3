#include "engine/transform_apply.hpp"

#include <cmath>

#include "doc/transform.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"

namespace engine::transform {

namespace {

bool on_locked_layer(const doc::Drawing& d, const doc::Entity& e) {
  const doc::Layer* l = d.layer(e.common.layer);
  return l != nullptr && l->locked;
}

bool is_ole(const doc::Entity& e) {
  const auto* u = std::get_if<doc::Unknown>(&e.kind);
  return u != nullptr && doc::is_ole2frame(u->dxf_type);
}

// A positive uniform scale, with any translation: the only map an OLE frame can follow.
bool positive_uniform_scale(const geom::Affine2& m) {
  return m.b == 0 && m.c == 0 && m.a == m.d && m.a > 0;
}

}  // namespace

CmdResult<bool> ole_among_targets(const Session& session, const std::vector<doc::Handle>& handles, bool all) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = find_entity(*d->drawing, h);
    if (!e || (!all && on_locked_layer(*d->drawing, *e))) continue;
    if (is_ole(*e)) return true;
  }
  return false;
}

CmdResult<std::vector<doc::Handle>> apply(Session& session, const std::vector<doc::Handle>& handles,
                                          const geom::Affine2& m, bool copy) {
  if (session.current() == nullptr) return std::unexpected(CommandError::no_document());
  if (!positive_uniform_scale(m)) {
    auto ole = ole_among_targets(session, handles, copy);
    if (!ole) return std::unexpected(ole.error());
    if (*ole)
      return std::unexpected(CommandError::message(
          "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
          "non-uniform scale, alignment) are not supported."));
  }
  auto drawing = session.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  doc::Drawing& d = **drawing;
  std::vector<doc::Handle> out;
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = find_entity(d, h);
    if (!e) continue;
    if (!copy) {
      if (on_locked_layer(d, *e)) continue;
      if (d.modify_entity(h, [&](doc::Entity& x) { doc::transform(x.kind, m); })) out.push_back(h);
      continue;
    }
    doc::EntityKind k = e->kind;
    doc::transform(k, m);
    if (auto made = add_copy_in_space(d, *e, std::move(k))) out.push_back(*made);
  }
  return out;
}

}  // namespace engine::transform
