// OFFSET at the command line, the `offset` operation and the adding of an offset object.
#include "engine/cmd/modify/offset.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/work_space.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/pick.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::offset {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

bool header_flag(const Session& s, std::string_view name) {
  const OpenDocument* d = s.current();
  return d != nullptr && d->drawing->header.int_or(name, 0) != 0;
}

double z_of(const doc::EntityKind& k) {
  if (const auto* l = std::get_if<doc::Line>(&k)) return l->a.z;
  if (const auto* c = std::get_if<doc::Circle>(&k)) return c->center.z;
  if (const auto* a = std::get_if<doc::Arc>(&k)) return a->center.z;
  if (const auto* e = std::get_if<doc::Ellipse>(&k)) return e->center.z;
  if (const auto* p = std::get_if<doc::LwPolyline>(&k)) return p->elevation;
  return 0.0;
}

// The source's height carries over to the copy.
void keep_z(doc::EntityKind& k, const doc::EntityKind& source) {
  const double z = z_of(source);
  if (auto* l = std::get_if<doc::Line>(&k)) {
    l->a.z = std::get<doc::Line>(source).a.z;
    l->b.z = std::get<doc::Line>(source).b.z;
  } else if (auto* c = std::get_if<doc::Circle>(&k)) {
    c->center.z = z;
  } else if (auto* a = std::get_if<doc::Arc>(&k)) {
    a->center.z = z;
  } else if (auto* p = std::get_if<doc::LwPolyline>(&k)) {
    p->elevation = z;
  }
}

}  // namespace

std::pair<bool, bool> offset_settings(const Session& s) {
  return {header_flag(s, "OFFSETERASE"), header_flag(s, "OFFSETLAYER")};
}

CmdResult<doc::Handle> add_offset_result(Session& s, const doc::Entity& source, doc::EntityKind kind,
                                         bool on_current_layer, bool erase_source) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  doc::Common props = source.common;
  if (on_current_layer) props.layer = s.current()->drawing->header.text_or("CLAYER", "0");
  if (std::holds_alternative<doc::Circle>(kind) || std::holds_alternative<doc::Arc>(kind)) props.thickness = 0;
  keep_z(kind, source.kind);
  const std::optional<std::string> space(modify::work_space(*s.current()));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  auto h = d.add_entity(space ? std::optional<std::string_view>(*space) : std::nullopt, std::move(props), std::move(kind));
  if (!h) return std::unexpected(CommandError::message("no such space"));
  if (erase_source) {
    const doc::Layer* l = d.layer(source.common.layer);
    if (l == nullptr || !l->locked) d.remove_entity(source.handle);
  }
  return *h;
}

CmdResult<Json> offset_op(Session& s, const Json& args) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto targets = ops::target_handles(s, "offset", args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(CommandError::invalid_params("offset", "`handle` is required"));
  auto distance = ops::arg_positive("offset", args, "distance", false);
  if (!distance) return std::unexpected(distance.error());
  if (!*distance) return std::unexpected(CommandError::invalid_params("offset", "`distance` must be positive"));
  auto side = ops::required_point("offset", args, "side");
  if (!side) return std::unexpected(side.error());
  auto [erase, current] = offset_settings(s);
  erase = ops::arg_bool(args, "erase", erase);
  if (auto layer = ops::arg_str(args, "layer")) {
    const std::string l = doc::ascii_lower(*layer);
    if (l != "source" && l != "current")
      return std::unexpected(CommandError::invalid_params("offset", "`layer` must be \"source\" or \"current\""));
    current = l == "current";
  }
  auto source = s.entity_snapshot(targets->front());
  if (!source) return std::unexpected(source.error());
  if (erase && s.entity_locked(source->handle))
    return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto kind = offset_entity(source->kind, **distance, *side);
  if (!kind) return std::unexpected(CommandError::message("Cannot offset that object."));
  auto h = add_offset_result(s, *source, std::move(*kind), current, erase);
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::offset
