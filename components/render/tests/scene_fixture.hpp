#pragma once
// A small drawing with one of each common kind, and helpers to read scenes.
#include <cmath>

#include "doc/drawing.hpp"
#include "render/scene.hpp"

namespace render::scene::testing {

inline doc::Common on_layer(std::string layer, doc::Color color = doc::Color::by_layer()) {
  doc::Common c;
  c.layer = std::move(layer);
  c.color = color;
  return c;
}

inline doc::HatchLoop square_loop(double x0, double y0, double side) {
  doc::HatchLoop l;
  for (const geom::Vec2 p : {geom::Vec2{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}})
    l.vertices.push_back({p, 0.0, 0.0, 0.0});
  return l;
}

// Model space inside (0, 0)-(100, 50); a layout "Sheet" on ISO A4 landscape in millimetres whose viewport
// shows model space (0, 0)-(100, 50) at half scale in the rectangle (20, 20)-(70, 45).
inline doc::Drawing small_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  d.add_entity(std::nullopt, on_layer("0", doc::Color::from_index(1)), doc::Line{{0, 0, 0}, {100, 50, 0}});
  d.add_entity(std::nullopt, on_layer("0"), doc::Circle{{20, 25, 0}, 10.0});
  d.add_entity(std::nullopt, on_layer("0"), doc::Arc{{70, 25, 0}, 10.0, 0.0, M_PI});
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0, 0, 0}, {{100, 0}, 1.0, 0, 0}, {{100, 10}, 0, 0, 0}};
  d.add_entity(std::nullopt, on_layer("0"), pl);
  doc::Hatch solid;
  solid.solid = true;
  solid.loops = {square_loop(40, 30, 10)};
  d.add_entity(std::nullopt, on_layer("0", doc::Color::from_index(3)), solid);

  doc::PaperLayout sheet = doc::PaperLayout::new_("Sheet", 1);
  sheet.page_setup.width_mm = 210.0;
  sheet.page_setup.height_mm = 297.0;
  sheet.page_setup.landscape = true;
  sheet.page_setup.paper_mm = true;
  d.layouts.push_back(sheet);
  doc::Viewport vp;
  vp.center = {45, 32.5, 0};
  vp.width = 50;
  vp.height = 25;
  vp.view_center = {50, 25};
  vp.view_height = 50;
  vp.id = 2;
  d.add_entity("Sheet", on_layer("0"), vp);
  return d;
}

inline std::size_t count_kind(const Scene& s, PrimKind k) {
  std::size_t n = 0;
  for (const ScenePrim& p : s.prims) n += p.kind == k;
  return n;
}

}  // namespace render::scene::testing
