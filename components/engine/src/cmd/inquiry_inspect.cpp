#include <cmath>
#include <iterator>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "engine/cmd/inquiry.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using json = nlohmann::ordered_json;

json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

json entity_summary(const doc::Entity& e) {
  json s = json::object();
  s["color"] = doc::color_display_name(e.common.color);
  s["handle"] = e.handle.to_hex();
  s["layer"] = e.common.layer;
  switch (e.common.transparency.kind) {
    case doc::Transparency::Kind::ByLayer:
      s["transparency"] = "ByLayer";
      break;
    case doc::Transparency::Kind::ByBlock:
      s["transparency"] = "ByBlock";
      break;
    case doc::Transparency::Kind::Percent:
      s["transparency"] = e.common.transparency.percent;
      break;
  }
  s["type"] = entity_kind_display_name(e.kind);
  return s;
}

}  // namespace

const char* entity_kind_display_name(const doc::EntityKind& kind) {
  static constexpr const char* kNames[] = {
      "Line",       "Point",    "Circle",   "Arc",         "Ellipse",         "Polyline",  "3D Polyline",
      "Spline",     "Helix",    "Ray",      "Xline",       "Text",            "MText",     "Attribute Definition",
      "Block Reference", "Dimension", "MLine", "Leader",   "Multileader",     "Hatch",     "2D Solid",
      "Trace",      "3D Face",  "Polyface Mesh", "Region", "Viewport",        "Raster Image", "Wipeout",
      "Table",      "Tolerance", "Proxy"};
  static_assert(std::size(kNames) == std::variant_size_v<doc::EntityKind>);
  return kNames[kind.index()];
}

CmdResult<json> drawing_inspect_op(Session& session, const json& params) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const json args = params.is_object() ? params : json::object();
  std::uint64_t limit = 200;
  if (auto it = args.find("limit"); it != args.end()) {
    if (it->is_number_unsigned()) {
      limit = it->get<std::uint64_t>();
    } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
      limit = static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
  }
  const bool with_entities = args.contains("entities") && args["entities"].is_boolean() && args["entities"].get<bool>();

  const doc::Drawing& dr = *d->drawing;
  const doc::EntityStore* space = dr.space(d->layout ? std::optional<std::string_view>(*d->layout) : std::nullopt);
  json out = json::object();
  out["title"] = d->title;
  out["path"] = d->path ? json(*d->path) : json(nullptr);
  out["dirty"] = d->dirty();
  out["blockEditor"] = d->block_editor ? json(d->block_editor->block_name) : json(nullptr);
  out["space"] = d->layout ? *d->layout : std::string("Model");
  std::uint64_t total = dr.model.count();
  for (const auto& l : dr.layouts) total += l.entities.count();
  out["entityCount"] = total;
  json counts = json::object();
  if (space) {
    std::map<std::string, std::uint64_t> by_kind;
    for (const auto& e : *space) ++by_kind[entity_kind_display_name(e->kind)];
    for (const auto& [k, n] : by_kind) counts[k] = n;
  }
  out["counts"] = std::move(counts);
  const geom::Extents ext = dr.extents(d->layout ? std::optional<std::string_view>(*d->layout) : std::nullopt);
  if (ext.max.x < ext.min.x || ext.max.y < ext.min.y || !(ext.max.x >= ext.min.x) || !(ext.max.y >= ext.min.y)) {
    out["extents"] = nullptr;
  } else {
    out["extents"] = json::array({json::array({finite_or_null(ext.min.x), finite_or_null(ext.min.y)}),
                                  json::array({finite_or_null(ext.max.x), finite_or_null(ext.max.y)})});
  }
  json layers = json::array();
  for (const auto& l : dr.layers) {
    json o = json::object();
    o["name"] = l.name;
    o["on"] = l.on;
    o["frozen"] = l.frozen;
    o["locked"] = l.locked;
    o["color"] = doc::color_display_name(l.color);
    o["linetype"] = l.linetype;
    layers.push_back(std::move(o));
  }
  out["layers"] = std::move(layers);
  const auto* clayer = dr.header.get("CLAYER");
  out["currentLayer"] = clayer && clayer->if_text() ? *clayer->if_text() : std::string("0");
  json names = json::array();
  for (const auto& l : dr.linetypes) names.push_back(l.name);
  out["linetypes"] = std::move(names);
  names = json::array();
  for (const auto& s : dr.text_styles) names.push_back(s.name);
  out["textStyles"] = std::move(names);
  names = json::array();
  for (const auto& s : dr.dim_styles) names.push_back(s.name);
  out["dimStyles"] = std::move(names);
  names = json::array();
  for (const auto& [name, block] : dr.blocks)
    if (name.empty() || name.front() != '*') names.push_back(name);
  out["blocks"] = std::move(names);
  names = json::array();
  for (const auto& l : dr.layouts) names.push_back(l.name);
  out["layouts"] = std::move(names);
  names = json::array();
  for (const auto& h : d->filter_to_active_viewport()) names.push_back(h.to_hex());
  out["selection"] = std::move(names);
  names = json::array();
  for (std::size_t i = 0; i < d->undo.size() && i < 20; ++i) names.push_back(d->undo[d->undo.size() - 1 - i].label);
  out["undo"] = std::move(names);
  const View v = d->current_view();
  out["view"] = json{{"center", json::array({finite_or_null(v.center.x), finite_or_null(v.center.y)})},
                     {"height", finite_or_null(v.height)}};
  std::uint64_t skipped = 0;
  json sections = json::object();
  for (const auto& [name, n] : dr.skip_counts) {
    skipped = saturating_add(skipped, n);
    sections[name] = n;
  }
  out["skipped"] = json{{"count", skipped}, {"sections", std::move(sections)}};
  out["readNotes"] = dr.notes;
  if (with_entities && space) {
    json list = json::array();
    std::uint64_t n = 0;
    for (const auto& e : *space) {
      if (n++ >= limit) break;
      list.push_back(entity_summary(*e));
    }
    out["entities"] = std::move(list);
  }
  // Keys come out in byte order, as every reply of the engine's JSON operations.
  return json(nlohmann::json(out));
}

std::vector<RowBinding> inquiry_bindings() {
  RowBinding b;
  b.id = "drawing.inspect";
  b.run = drawing_inspect_op;
  b.params_doc = "{entities?: bool, limit?: n}";
  return {std::move(b)};
}

}  // namespace engine::cmd
