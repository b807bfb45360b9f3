#include "engine/cmd/dims/dim_create.hpp"

#include <nlohmann/json.hpp>

#include "doc/dim_header.hpp"
#include "engine/session.hpp"

namespace engine::dim {

std::string current_dim_style_name(const Session& session) {
  const OpenDocument* d = session.current();
  if (!d) return "Standard";
  const doc::HeaderValue* v = d->drawing->header.get("DIMSTYLE");
  const std::string* name = v ? v->if_text() : nullptr;
  return name ? *name : "Standard";
}

doc::Dimension new_dimension_entity(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                    geom::Vec2 p14, geom::Vec2 p15, std::string text) {
  doc::Dimension d;
  d.kind = kind;
  d.defpt = {defpt.x, defpt.y, 0.0};
  d.p13 = {p13.x, p13.y, 0.0};
  d.p14 = {p14.x, p14.y, 0.0};
  d.p15 = {p15.x, p15.y, 0.0};
  d.text = std::move(text);
  d.style = current_dim_style_name(session);
  if (const OpenDocument* doc = session.current()) {
    const nlohmann::json overrides = doc::header_dim_overrides(doc->drawing->header, doc->drawing->dim_styles);
    for (auto it = overrides.begin(); it != overrides.end(); ++it) d.overrides.emplace(it.key(), it.value());
  }
  return d;
}

}  // namespace engine::dim
