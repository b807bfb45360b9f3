#pragma once
#include <string>
#include <vector>

#include "../test_support.hpp"

namespace engine::test {

// The positions of the model's point objects, in store order.
inline std::vector<geom::Vec2> model_points(const Session& s) {
  std::vector<geom::Vec2> out;
  for (const auto& e : drawing(s).model)
    if (const auto* p = std::get_if<doc::Point>(&e->kind)) out.push_back({p->p.x, p->p.y});
  return out;
}

// An open polyline through the points.
inline doc::LwPolyline open_polyline(std::vector<geom::Vec2> points) {
  doc::LwPolyline pl;
  for (auto p : points) pl.vertices.push_back(geom::PolyVertex{p});
  return pl;
}

// Types the lines at the running command; "" is Enter, "@x,y" a picked point.
inline void type_lines(Session& s, const std::vector<std::string>& lines) {
  for (const auto& l : lines) {
    if (l.empty()) {
      EXPECT_TRUE(s.input_line(input::Enter{}));
    } else if (l.starts_with('@')) {
      const auto comma = l.find(',');
      EXPECT_TRUE(s.input_line(input::Point{{std::stod(l.substr(1, comma - 1)), std::stod(l.substr(comma + 1))}}));
    } else {
      EXPECT_TRUE(s.submit_typed_line(l));
    }
  }
}

}  // namespace engine::test
