#include "engine/area_select.hpp"

#include <cmath>

#include "doc/text_util.hpp"
#include "engine/select.hpp"

namespace engine {

std::optional<AreaSelection> AreaSelection::from_keyword(std::string_view text) {
  static constexpr std::pair<std::string_view, AreaMode> kWords[] = {
      {"window", AreaMode::Window},          {"w", AreaMode::Window},       {"crossing", AreaMode::Crossing},
      {"c", AreaMode::Crossing},             {"fence", AreaMode::Fence},    {"f", AreaMode::Fence},
      {"wpolygon", AreaMode::WindowPolygon}, {"wp", AreaMode::WindowPolygon}, {"cpolygon", AreaMode::CrossingPolygon},
      {"cp", AreaMode::CrossingPolygon},     {"box", AreaMode::Box},        {"group", AreaMode::Group},
      {"g", AreaMode::Group}};
  const std::string t = doc::ascii_lower(doc::trim(text));
  for (const auto& [word, mode] : kWords)
    if (t == word) return AreaSelection{{}, mode};
  return std::nullopt;
}

bool AreaSelection::add_point(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y) && points.size() < kMaxPoints) points.push_back({x, y});
  const bool window_like = mode == AreaMode::Window || mode == AreaMode::Crossing || mode == AreaMode::Box;
  return window_like && points.size() >= 2;
}

Prompt AreaSelection::prompt() const {
  const bool first = points.empty();
  Prompt p;
  switch (mode) {
    case AreaMode::Group: return Prompt::make("Enter group name", {}, false, false, true);
    case AreaMode::Fence:
      p = first ? Prompt::make("Specify first fence point", {}, true, false, false)
                : Prompt::make("Specify next fence point", {"Undo"}, true, false, false);
      break;
    case AreaMode::WindowPolygon:
    case AreaMode::CrossingPolygon:
      p = first ? Prompt::make("Specify first polygon point", {}, true, false, false)
                : Prompt::make("Specify endpoint of line", {"Undo"}, true, false, false);
      break;
    default:
      p = first ? Prompt::make("Specify first corner", {}, true, false, false)
                : Prompt::make("Specify opposite corner", {}, true, false, false);
      // The window follows the cursor freely: ortho never bends the opposite corner.
      if (!first) p.corner_band = 1;
  }
  if (!first) p.base_point = points.back();
  return p;
}

std::optional<std::vector<doc::Handle>> AreaSelection::select(const doc::Drawing& d, SpaceName space,
                                                              SkipLayers skip) const {
  if (points.size() < 2 || mode == AreaMode::Group) return std::nullopt;
  switch (mode) {
    case AreaMode::Fence: return select::by_fence(d, space, skip, points);
    case AreaMode::WindowPolygon:
    case AreaMode::CrossingPolygon:
      if (points.size() == 2) return std::nullopt;
      return select::by_polygon(d, space, skip, points, mode == AreaMode::CrossingPolygon);
    default: break;
  }
  const geom::Vec2 a = points[0], b = points[1];
  // Where a comparison meets a NaN the first point's component is kept.
  const auto lo = [](double p, double q) { return q < p ? q : p; };
  const auto hi = [](double p, double q) { return q > p ? q : p; };
  const geom::Extents w{{lo(a.x, b.x), lo(a.y, b.y)}, {hi(a.x, b.x), hi(a.y, b.y)}};
  const bool crossing = mode == AreaMode::Crossing || (mode == AreaMode::Box && a.x > b.x);
  return select::by_window(d, space, skip, w, crossing);
}

}  // namespace engine
