// The `properties` operation: summaries of the named or selected objects, or the current properties
// new objects are drawn with.
#include <array>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/styles/properties_query.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/polyline.hpp"

namespace engine::props {

namespace {

using Json = nlohmann::json;

constexpr std::array<const char*, doc::kEntityKindCount> kDisplayNames = {
    "Line",         "Point",      "Circle",        "Arc",       "Ellipse",     "Polyline",    "3D Polyline",
    "Spline",       "Helix",      "Ray",           "Xline",     "Text",        "MText",       "Attribute Definition",
    "Block Reference", "Dimension", "MLine",       "Leader",    "Multileader", "Hatch",       "2D Solid",
    "Trace",        "3D Face",    "Polyface Mesh", "Region",    "Viewport",    "Raster Image", "Wipeout",
    "Table",        "Tolerance",  "Proxy"};

Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Reduced into [0, 2pi); a value that is not finite counts as 0.
double turn(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 2.0 * std::numbers::pi);
  if (a < 0) a += 2.0 * std::numbers::pi;
  return a >= 2.0 * std::numbers::pi ? 0.0 : a;
}

constexpr double kDeg = 57.29577951308232;

bool annotative_kind(const doc::EntityKind& k) {
  return std::holds_alternative<doc::Text>(k) || std::holds_alternative<doc::MText>(k) ||
         std::holds_alternative<doc::Insert>(k) || std::holds_alternative<doc::Dimension>(k) ||
         std::holds_alternative<doc::MLeader>(k) || std::holds_alternative<doc::Hatch>(k);
}

void add_measures(const doc::EntityKind& kind, Json& j) {
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    j["length"] = number(std::hypot(l->b.x - l->a.x, l->b.y - l->a.y));
    j["angle"] = number(turn(std::atan2(l->b.y - l->a.y, l->b.x - l->a.x)) * kDeg);
  } else if (const auto* c = std::get_if<doc::Circle>(&kind)) {
    j["diameter"] = number(2 * c->radius);
    j["circumference"] = number(6.283185307179586 * c->radius);
    j["area"] = number(c->radius * c->radius * 3.141592653589793);
  } else if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    const double sweep = turn(a->end - a->start);
    const bool full = sweep <= 1e-9;
    j["arcLength"] = number(a->radius * (full ? 2.0 * std::numbers::pi : sweep));
    j["totalAngle"] = number(full ? 360.0 : sweep * kDeg);
  } else if (const auto* p = std::get_if<doc::LwPolyline>(&kind)) {
    j["length"] = number(geom::polyline::length(p->vertices, p->closed));
    if (p->closed) j["area"] = number(std::abs(geom::polyline::area(p->vertices, true)));
  }
}

}  // namespace

nlohmann::json object_summary(const doc::Drawing& d, const doc::Entity& e) {
  const doc::Common& c = e.common;
  Json j;
  j["handle"] = e.handle.to_hex();
  j["type"] = kDisplayNames[e.kind.index()];
  j["layer"] = c.layer;
  j["color"] = doc::color_display_name(c.color);
  j["linetype"] = c.linetype;
  j["lineweight"] = c.lineweight.label();
  j["ltscale"] = number(c.ltscale);
  if (c.transparency.kind == doc::Transparency::Kind::Percent) j["transparency"] = c.transparency.percent;
  else j["transparency"] = c.transparency.label();
  j["thickness"] = number(c.thickness);
  j["visible"] = c.visible;
  if (annotative_kind(e.kind)) {
    j["annotative"] = !c.anno_scales.empty();
    Json names = Json::array();
    for (const auto& s : c.anno_scales) names.push_back(s.name);
    j["annotativeScales"] = std::move(names);
  }
  const geom::Extents ext = doc::extents::entity_extents(d, e);
  if (!ext.is_empty()) j["bounds"] = Json::array({Json::array({ext.min.x, ext.min.y}), Json::array({ext.max.x, ext.max.y})});
  add_measures(e.kind, j);
  return j;
}

namespace {

// A header number: integer, real or a trimmed decimal text; the fall-back otherwise.
double header_real(const doc::HeaderVars& h, const char* name, double fallback) {
  const doc::HeaderValue* v = h.get(name);
  if (v == nullptr || v->if_point()) return fallback;
  const auto n = v->as_real();
  return n && std::isfinite(*n) ? *n : fallback;
}

std::optional<std::int64_t> header_whole(const doc::HeaderVars& h, const char* name) {
  const doc::HeaderValue* v = h.get(name);
  return v ? v->as_int() : std::nullopt;
}

Json current_properties(const doc::HeaderVars& h) {
  doc::Color color = doc::Color::by_layer();
  if (auto n = header_whole(h, "CECOLOR")) {
    const auto low = static_cast<std::uint16_t>(*n);
    if (low == 0) color = doc::Color::by_block();
    else if (low <= 255) color = doc::Color::from_index(static_cast<std::uint8_t>(low));
  }
  doc::Lineweight lw = doc::Lineweight::by_layer();
  if (auto n = header_whole(h, "CELWEIGHT")) {
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(*n));
    if (low == -3) lw = doc::Lineweight::default_();
    else if (low == -2) lw = doc::Lineweight::by_block();
    else if (low >= 0 && low <= 211) lw = doc::Lineweight::hundredths(static_cast<std::uint16_t>(low));
  }
  auto text = [&](const char* name, const char* def) {
    const doc::HeaderValue* v = h.get(name);
    return v && v->if_text() ? *v->if_text() : std::string(def);
  };
  Json j;
  j["selection"] = "No selection";
  j["color"] = doc::color_display_name(color);
  j["layer"] = text("CLAYER", "0");
  j["linetype"] = text("CELTYPE", "ByLayer");
  j["linetypeScale"] = header_real(h, "CELTSCALE", 1.0);
  j["lineweight"] = lw.label();
  j["textStyle"] = text("TEXTSTYLE", "Standard");
  j["dimStyle"] = text("DIMSTYLE", "Standard");
  j["textHeight"] = header_real(h, "TEXTSIZE", 0.2);
  return j;
}

}  // namespace

CmdResult<nlohmann::ordered_json> properties_op(Session& s, const nlohmann::ordered_json& args) {
  auto handles = ops::target_handles(s, "properties", args);
  if (!handles) return std::unexpected(handles.error());
  const OpenDocument* od = s.current();
  if (od == nullptr) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  // The plain json keeps its keys sorted by name, as the reply is specified.
  Json reply;
  if (handles->empty()) {
    reply = current_properties(d.header);
  } else {
    Json objects = Json::array();
    for (const doc::Handle h : *handles)
      if (auto e = d.entity(h)) objects.push_back(object_summary(d, *e));
    reply["count"] = objects.size();
    reply["objects"] = std::move(objects);
  }
  return nlohmann::ordered_json::parse(reply.dump());
}

}  // namespace engine::props

namespace engine::cmd {

std::vector<RowBinding> properties_query_bindings() {
  return {op_row("properties", props::properties_op, "{handles?} \u2192 properties of the selection")};
}

}  // namespace engine::cmd
