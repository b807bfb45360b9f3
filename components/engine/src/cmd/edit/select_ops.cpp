// Setting and using the selection without a prompt: by handles, window, point or fence; all; none;
// and erasing what is selected.
#include <cmath>

#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/ops.hpp"
#include "engine/pick.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"

namespace engine::edit {

namespace {

SpaceName target_space(const OpenDocument& d) {
  if (d.layout && !(d.viewport_mode && d.active_viewport)) return SpaceName(*d.layout);
  return std::nullopt;
}

// The layers frozen in the active floating viewport; none without one.
std::vector<std::string> viewport_frozen_layers(const OpenDocument& d) {
  const auto fv = d.floating_viewport();
  if (!fv) return {};
  const doc::EntityPtr e = d.drawing->space(*d.layout)->get(fv->handle);
  const auto* vp = e ? doc::kind_as<doc::Viewport>(*e) : nullptr;
  return vp ? vp->frozen_layers : std::vector<std::string>{};
}

Json selection_result(const OpenDocument& d) {
  const auto shown = d.filter_to_active_viewport();
  Json hs = Json::array();
  for (auto h : shown) hs.push_back(h.to_hex());
  return Json{{"selected", shown.size()}, {"handles", std::move(hs)}};
}

double pick_aperture(const Session& s, const OpenDocument& d, const Json& args) {
  if (args.contains("aperture") && args["aperture"].is_number()) {
    const double a = args["aperture"].get<double>();
    if (std::isfinite(a)) return a;
  }
  return d.current_view().height / std::max(s.viewport_height_px, 1.0) * s.settings.pickbox * 1.5;
}

// The hits of the first criterion given; none when no criterion is given.
CmdResult<std::optional<std::vector<doc::Handle>>> hits(Session& s, const Json& args) {
  using Hits = std::optional<std::vector<doc::Handle>>;
  auto doc_or_error = [&]() -> CmdResult<const OpenDocument*> {
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    return d;
  };
  if (auto window = ops::arg_points(args, "window")) {
    if (window->size() < 2) return std::unexpected(CommandError::invalid_params("select", "window needs 2 corners"));
    auto d = doc_or_error();
    if (!d) return std::unexpected(d.error());
    const geom::Vec2 a = (*window)[0], b = (*window)[1];
    geom::Extents box{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    const auto frozen = viewport_frozen_layers(**d);
    return Hits(select::by_window(*(*d)->drawing, target_space(**d), frozen, box, ops::arg_bool(args, "crossing", false)));
  }
  if (auto at = ops::arg_point(args, "at")) {
    auto d = doc_or_error();
    if (!d) return std::unexpected(d.error());
    const auto frozen = viewport_frozen_layers(**d);
    const PickResult p =
        pick_entity_at(*(*d)->drawing, target_space(**d), frozen, at->x, at->y, pick_aperture(s, **d, args));
    return Hits(p.found ? std::vector<doc::Handle>{p.handle} : std::vector<doc::Handle>{});
  }
  if (auto fence = ops::arg_points(args, "fence")) {
    auto d = doc_or_error();
    if (!d) return std::unexpected(d.error());
    const auto frozen = viewport_frozen_layers(**d);
    return Hits(select::by_fence(*(*d)->drawing, target_space(**d), frozen, *fence));
  }
  const bool named = (args.contains("handles") && !args["handles"].is_null()) ||
                     (args.contains("handle") && !args["handle"].is_null());
  if (named) {
    auto hs = ops::target_handles(s, "select", args);
    if (!hs) return std::unexpected(hs.error());
    return Hits(std::move(*hs));
  }
  return Hits{};
}

}  // namespace

std::optional<std::string> current_space(const OpenDocument& d) {
  if (const SpaceName s = target_space(d)) return std::string(*s);
  return std::nullopt;
}

CmdResult<Json> select_op(Session& s, const Json& args) {
  const Json a = args.is_object() ? args : Json::object();
  if (a.contains("clear") && a["clear"].is_boolean() && a["clear"].get<bool>()) {
    s.set_selection({});
    return Json{{"selected", 0}};
  }
  const bool add = a.contains("add") && a["add"].is_boolean() && a["add"].get<bool>();
  auto found = hits(s, a);
  if (!found) return std::unexpected(found.error());
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<doc::Handle> next = add || !*found ? d->selection : std::vector<doc::Handle>{};
  if (*found) next.insert(next.end(), (*found)->begin(), (*found)->end());
  s.set_selection(next);
  return selection_result(*s.current());
}

CmdResult<Json> selectall_op(Session& s, const Json&) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const doc::Drawing& drawing = *d->drawing;
  const auto frozen = viewport_frozen_layers(*d);
  std::vector<doc::Handle> out;
  if (const doc::EntityStore* store = drawing.space(target_space(*d))) {
    for (const auto& e : *store) {
      if (!drawing.entity_shown(*e) || pick::layer_listed(frozen, *e)) continue;
      const doc::Layer* layer = drawing.layer(e->common.layer);
      if (layer && layer->locked) continue;
      out.push_back(e->handle);
    }
  }
  s.set_selection(out);
  return Json{{"selected", out.size()}};
}

CmdResult<Json> deselect_op(Session& s, const Json&) {
  s.set_selection({});
  return Json{{"selected", 0}};
}

CmdResult<Json> erase_selection_op(Session& s, const Json&) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<doc::Handle> targets;
  for (auto h : d->filter_to_active_viewport())
    if (!s.entity_locked(h)) targets.push_back(h);
  std::size_t erased = 0;
  if (!targets.empty()) {
    auto drawing = s.active_document_mut();
    if (!drawing) return std::unexpected(drawing.error());
    for (auto h : targets)
      if ((*drawing)->remove_entity(h)) ++erased;
  }
  s.set_selection({});
  return Json{{"erased", erased}};
}

}  // namespace engine::edit
