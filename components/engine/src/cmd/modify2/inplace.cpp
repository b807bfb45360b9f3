// In-place changes of single objects by handle.
#include "engine/cmd/modify2/inplace.hpp"

#include "doc/transform.hpp"

namespace engine::inplace {

std::expected<void, doc::DocError> transform_one(doc::Drawing& d, doc::Handle h, const geom::Affine2& m) {
  return d.modify_entity(h, [&](doc::Entity& e) { doc::transform(e.kind, m); });
}

std::expected<void, doc::DocError> transform_one_scaled(doc::Drawing& d, doc::Handle h, const ZScale& s) {
  return d.modify_entity(h, [&](doc::Entity& e) {
    doc::transform(e.kind, s.matrix);
    doc::scale_z(e.kind, s.base, s.factor);
    e.common.thickness *= s.factor;
  });
}

std::expected<void, doc::DocError> retarget_insert(doc::Drawing& d, doc::Handle h, std::string_view block,
                                                   std::optional<geom::Vec2> at) {
  return d.modify_entity(h, [&](doc::Entity& e) {
    auto* ins = std::get_if<doc::Insert>(&e.kind);
    if (!ins) return;
    ins->block = std::string(block);
    if (at) ins->insert = {at->x, at->y, ins->insert.z};
  });
}

}  // namespace engine::inplace
