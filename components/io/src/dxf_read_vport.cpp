#include "io/dxf_read_vport.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"

namespace io::dxf_read {

namespace {

constexpr std::size_t kMaxTiles = 64;
constexpr std::size_t kMaxConfigs = 1'000'000;

bool is_active_name(std::string_view name) { return doc::iequals(name, "*ACTIVE"); }

bool corner_ok(double v) { return std::isfinite(v) && v >= -1e-9 && v <= 1.000000001; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

void read_vport(doc::Drawing& drawing, Tags record, bool may_set_view) {
  std::string name = text_or_empty(record, 2);
  double twist = normalize_angle(real_of(record, 51) * std::numbers::pi / 180.0);
  geom::Vec2 lower{real_of(record, 10), real_of(record, 20)};
  geom::Vec2 upper{real_of(record, 11), real_of(record, 21)};
  geom::Vec2 centre = dcs_point_to_wcs(record, 12, 17, twist);
  bool active = may_set_view && is_active_name(name) && has_code(record, 12) && has_code(record, 22);
  double height = real_of(record, 40);
  bool usable = std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(height) && height > 0;
  if (name.empty()) return;
  if (active && usable) {
    if (height > 1e-9) {
      drawing.header.set("VIEWCTR", doc::HeaderValue(geom::Vec3{centre.x, centre.y, 0.0}));
      drawing.header.set("VIEWSIZE", doc::HeaderValue(height));
    }
    if (has_code(record, 16) && has_code(record, 26) && has_code(record, 36)) {
      drawing.header.set("VIEWDIR",
                         doc::HeaderValue(geom::Vec3{real_of(record, 16), real_of(record, 26), real_of(record, 36)}));
    }
  }
  bool corners = corner_ok(lower.x) && corner_ok(lower.y) && corner_ok(upper.x) && corner_ok(upper.y) &&
                 upper.x > lower.x + 1e-6 && upper.y > lower.y + 1e-6;
  if (!corners || !usable) return;
  double aspect = 0.0;
  if (has_code(record, 41)) {
    double a = real_of(record, 41);
    if (a > 0 && std::isfinite(a)) aspect = a;
  }
  doc::ViewportTile tile;
  tile.min = {clamp01(lower.x), clamp01(lower.y)};
  tile.max = {clamp01(upper.x), clamp01(upper.y)};
  tile.center = centre;
  tile.height = height;
  tile.aspect = aspect;
  tile.twist = twist;
  std::string stored = is_active_name(name) ? std::string("*Active") : name;
  auto& configs = drawing.viewport_configs;
  for (auto& c : configs) {
    if (doc::iequals(c.name, stored)) {
      if (c.tiles.size() < kMaxTiles) c.tiles.push_back(tile);
      return;
    }
  }
  if (configs.size() < kMaxConfigs) configs.push_back(doc::ViewportConfig{std::move(stored), {tile}});
}

void read_vport_record(doc::Drawing& drawing, Tags record, bool& active_taken) {
  auto name = text_of(record, 2);
  if (active_taken || !name || !is_active_name(*name)) {
    read_vport(drawing, record, false);
    return;
  }
  read_vport(drawing, record, true);
  for (auto [var, code] : {std::pair{"SNAPUNIT", 14}, std::pair{"GRIDUNIT", 15}}) {
    if (!has_code(record, code) || !has_code(record, code + 10)) continue;
    double x = real_of(record, code), y = real_of(record, code + 10);
    bool snap = std::string_view(var) == "SNAPUNIT";
    if (snap ? (x > 0 && y > 0) : (x >= 0 && y >= 0)) drawing.header.set(var, doc::HeaderValue(geom::Vec3{x, y, 0.0}));
  }
  if (has_code(record, 13) && has_code(record, 23)) {
    drawing.header.set("SNAPBASE", doc::HeaderValue(geom::Vec3{real_of(record, 13), real_of(record, 23), 0.0}));
  }
  if (auto icon = int_of(record, 74)) {
    drawing.header.set("UCSICON", doc::HeaderValue(std::clamp<std::int64_t>(*icon, 0, 3)));
  }
  if (has_code(record, 50)) drawing.header.set("SNAPANG", doc::HeaderValue(real_of(record, 50)));
  active_taken = true;
}

void prune_viewport_configs(std::vector<doc::ViewportConfig>& configs) {
  std::erase_if(configs, [](const doc::ViewportConfig& c) {
    if (c.tiles.empty()) return true;
    return is_active_name(c.name) && c.tiles.size() == 1 && c.tiles[0].twist == 0.0;
  });
}

}  // namespace io::dxf_read
