#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kScanLimit = 2'000'000;

std::string_view type_name(const doc::Entity& e) {
  return std::visit(doc::overloaded{
                        [](const doc::Line&) -> std::string_view { return "LINE"; },
                        [](const doc::Point&) -> std::string_view { return "POINT"; },
                        [](const doc::Circle&) -> std::string_view { return "CIRCLE"; },
                        [](const doc::Arc&) -> std::string_view { return "ARC"; },
                        [](const doc::Ellipse&) -> std::string_view { return "ELLIPSE"; },
                        [](const doc::LwPolyline&) -> std::string_view { return "LWPOLYLINE"; },
                        [](const doc::Polyline3d&) -> std::string_view { return "POLYLINE"; },
                        [](const doc::Spline&) -> std::string_view { return "SPLINE"; },
                        [](const doc::Helix&) -> std::string_view { return "HELIX"; },
                        [](const doc::Ray&) -> std::string_view { return "RAY"; },
                        [](const doc::XLine&) -> std::string_view { return "XLINE"; },
                        [](const doc::Text&) -> std::string_view { return "TEXT"; },
                        [](const doc::MText&) -> std::string_view { return "MTEXT"; },
                        [](const doc::Attrib&) -> std::string_view { return "ATTDEF"; },
                        [](const doc::Insert&) -> std::string_view { return "INSERT"; },
                        [](const doc::Dimension&) -> std::string_view { return "DIMENSION"; },
                        [](const doc::MLine&) -> std::string_view { return "MLINE"; },
                        [](const doc::Leader&) -> std::string_view { return "LEADER"; },
                        [](const doc::MLeader&) -> std::string_view { return "MULTILEADER"; },
                        [](const doc::Hatch&) -> std::string_view { return "HATCH"; },
                        [](const doc::Solid&) -> std::string_view { return "SOLID"; },
                        [](const doc::Trace&) -> std::string_view { return "TRACE"; },
                        [](const doc::Face3d&) -> std::string_view { return "3DFACE"; },
                        [](const doc::PolyfaceMesh&) -> std::string_view { return "POLYLINE"; },
                        [](const doc::Region&) -> std::string_view { return "REGION"; },
                        [](const doc::Viewport&) -> std::string_view { return "VIEWPORT"; },
                        [](const doc::Image&) -> std::string_view { return "IMAGE"; },
                        [](const doc::Wipeout&) -> std::string_view { return "WIPEOUT"; },
                        [](const doc::Table&) -> std::string_view { return "ACAD_TABLE"; },
                        [](const doc::Tolerance&) -> std::string_view { return "TOLERANCE"; },
                        [](const doc::Unknown& u) -> std::string_view { return u.dxf_type; },
                    },
                    e.kind);
}

std::optional<std::string_view> object_style(const doc::Entity& e) {
  if (auto* t = std::get_if<doc::Text>(&e.kind)) return t->style;
  if (auto* t = std::get_if<doc::MText>(&e.kind)) return t->style;
  if (auto* t = std::get_if<doc::Attrib>(&e.kind)) return t->text.style;
  if (auto* t = std::get_if<doc::Dimension>(&e.kind)) return t->style;
  if (auto* t = std::get_if<doc::Leader>(&e.kind)) return t->style;
  if (auto* t = std::get_if<doc::MLeader>(&e.kind)) return t->style;
  if (auto* t = std::get_if<doc::Hatch>(&e.kind)) return t->pattern;
  if (auto* t = std::get_if<doc::Table>(&e.kind)) return t->style;
  return std::nullopt;
}

std::optional<std::string_view> object_name(const doc::Entity& e) {
  if (auto* i = std::get_if<doc::Insert>(&e.kind)) return i->block;
  if (auto* i = std::get_if<doc::Image>(&e.kind)) return i->name.empty() ? i->path : i->name;
  return std::nullopt;
}

bool same_text(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  if (!a || !b) return !a && !b;
  return doc::iequals(*a, *b);
}

bool agrees(const doc::Entity& t, const doc::Entity& c, std::int64_t mode) {
  if (type_name(t) != type_name(c)) return false;
  if ((mode & 1) && !(t.common.color == c.common.color)) return false;
  if ((mode & 2) && !doc::iequals(t.common.layer, c.common.layer)) return false;
  if ((mode & 4) && !doc::iequals(t.common.linetype, c.common.linetype)) return false;
  if (mode & 8) {
    const double a = t.common.ltscale, b = c.common.ltscale;
    if (std::abs(a - b) > 1e-9 * std::max({std::abs(a), std::abs(b), 1.0})) return false;
  }
  if ((mode & 16) && !(t.common.lineweight == c.common.lineweight)) return false;
  if ((mode & 32) && !doc::iequals(t.common.plot_style, c.common.plot_style)) return false;
  if ((mode & 64) && !same_text(object_style(t), object_style(c))) return false;
  if ((mode & 128) && !same_text(object_name(t), object_name(c))) return false;
  return true;
}

CmdResult<Json> select_similar_op(Session& s, const Json& args) {
  auto handles = ops::target_handles(s, "selectsimilar", args);
  if (!handles) return std::unexpected(handles.error());
  std::int64_t mode = s.settings.selectsimilarmode;
  if (args.is_object() && args.contains("mode") && !args["mode"].is_null()) {
    auto m = ops::whole_value(args["mode"]);
    if (!m || *m > 255)
      return std::unexpected(CommandError::invalid_params("selectsimilar", "`mode` must be a SELECTSIMILARMODE bit code from 0 to 255"));
    mode = static_cast<std::int64_t>(*m);
  }
  if (handles->empty()) return std::unexpected(CommandError::invalid_params("selectsimilar", "select objects to match"));
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *od->drawing;
  std::vector<doc::EntityPtr> templates;
  for (auto h : *handles)
    if (auto e = d.entity(h)) templates.push_back(std::move(e));
  std::optional<std::string> layout;
  if (od->layout && !(od->viewport_mode && od->active_viewport)) layout = od->layout;
  std::vector<std::string> vp_frozen;
  if (od->layout && od->viewport_mode && od->active_viewport)
    if (auto vp = d.entity(*od->active_viewport))
      if (auto* v = std::get_if<doc::Viewport>(&vp->kind)) vp_frozen = v->frozen_layers;
  const doc::EntityStore* space = d.space(layout);
  std::vector<doc::Handle> found;
  if (space && !templates.empty()) {
    std::size_t seen = 0;
    for (const auto& c : *space) {
      if (++seen > kScanLimit) break;
      if (!d.entity_shown(*c)) continue;
      if (std::any_of(vp_frozen.begin(), vp_frozen.end(), [&](const std::string& n) { return doc::iequals(n, c->common.layer); }))
        continue;
      if (std::any_of(templates.begin(), templates.end(), [&](const doc::EntityPtr& t) { return agrees(*t, *c, mode); }))
        found.push_back(c->handle);
    }
  }
  if (found.empty())
    return std::unexpected(CommandError::invalid_params("selectsimilar", "none of the given objects exist in the current space"));
  s.set_selection(found);
  const auto shown = s.current()->filter_to_active_viewport(found);
  Json hs = Json::array();
  for (auto h : shown) hs.push_back(h.to_hex());
  return Json{{"selected", shown.size()}, {"handles", std::move(hs)}, {"message", std::to_string(shown.size()) + " found"}};
}

}  // namespace

std::vector<RowBinding> select_similar_bindings() {
  return {op_row("selectsimilar", select_similar_op, "{handles?, mode?: 0..255}",
                 [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
                   return std::make_unique<SelectThenOp>("selectsimilar", "SELECTSIMILAR", std::nullopt, false);
                 })};
}

}  // namespace engine::cmd
