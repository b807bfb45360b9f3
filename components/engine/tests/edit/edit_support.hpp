#pragma once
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

}  // namespace engine::test
