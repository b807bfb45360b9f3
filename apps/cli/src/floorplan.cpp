#include <numbers>

#include "doc/linetype_catalog.hpp"
#include "engine/cmd/sample_drawing.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

doc::Common on_layer(const char* layer) {
  doc::Common c;
  c.layer = layer;
  return c;
}

doc::LwPolyline rectangle(double x0, double y0, double x1, double y1) {
  doc::LwPolyline p;
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}})
    p.vertices.push_back(geom::PolyVertex{{x, y}, 0.0, 0.0, 0.0});
  p.closed = true;
  return p;
}

doc::Text label(const char* text, double x, double y) {
  doc::Text t;
  t.insert = {x, y, 0};
  t.height = 9;
  t.value = text;
  return t;
}

}  // namespace

doc::Drawing make_floorplan_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  d.header = doc::HeaderVars::new_drawing();
  for (auto& lt : doc::linetypes::catalog()) d.linetypes.push_back(std::move(lt));
  d.layers.push_back(engine::sample_layer("A-WALL", 7, "Continuous", 50));
  d.layers.push_back(engine::sample_layer("A-DOOR", 3, "Continuous", 25));
  d.layers.push_back(engine::sample_layer("A-GLAZ", 4, "Continuous", 18));
  d.layers.push_back(engine::sample_layer("A-ANNO", 2, "Continuous", 18));
  d.layers.push_back(engine::sample_layer("A-FURN", 8, "Continuous", 13));
  d.header.set("LUNITS", doc::HeaderValue(std::int64_t{4}));
  d.header.set("LUPREC", doc::HeaderValue(std::int64_t{4}));

  auto add = [&](const char* layer, doc::EntityKind kind) { (void)d.add_entity(std::nullopt, on_layer(layer), std::move(kind)); };
  add("A-WALL", rectangle(0, 0, 360, 240));
  add("A-WALL", rectangle(6, 6, 354, 234));
  add("A-WALL", rectangle(168, 6, 172, 234));
  add("A-DOOR", doc::Line{{172, 72, 0}, {208, 72, 0}});
  add("A-DOOR", doc::Arc{{172, 72, 0}, 36, 0, std::numbers::pi / 2});
  for (double feet : {5.0, 20.0}) {
    const double x0 = 12 * feet, x1 = x0 + 48;
    for (double y : {0.0, 6.0, 3.0}) add("A-GLAZ", doc::Line{{x0, y, 0}, {x1, y, 0}});
  }
  add("A-ANNO", label("LIVING ROOM", 60, 120));
  add("A-ANNO", label("BEDROOM", 228, 120));
  doc::Dimension dim;
  dim.kind.type = doc::DimKind::Type::Linear;
  dim.kind.rotation = 0;
  dim.p13 = {0, 0, 0};
  dim.p14 = {360, 0, 0};
  dim.defpt = {180, -36, 0};
  add("A-ANNO", std::move(dim));
  add("A-FURN", rectangle(240, 168, 300, 228));
  add("A-FURN", doc::Circle{{84, 168, 0}, 24});
  return d;
}

}  // namespace cli
