#pragma once
// Small drawings shared by the drawing-model tests.
#include <gtest/gtest.h>

#include "doc/drawing.hpp"

namespace doc::fixtures {

// A new drawing with a layer "Off" that is turned off and a layer "Frozen" that is frozen.
inline Drawing with_off_and_frozen_layers() {
  Drawing d = Drawing::new_();
  Layer off = Layer::new_("Off");
  off.on = false;
  Layer frozen = Layer::new_("Frozen");
  frozen.frozen = true;
  d.layers.push_back(off);
  d.layers.push_back(frozen);
  return d;
}

inline Common on_layer(std::string layer) {
  Common c;
  c.layer = std::move(layer);
  return c;
}

// Compares a box with (x0, y0)..(x1, y1) to 1e-9.
inline void expect_box(const geom::Extents& got, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(got.min.x, x0, 1e-9);
  EXPECT_NEAR(got.min.y, y0, 1e-9);
  EXPECT_NEAR(got.max.x, x1, 1e-9);
  EXPECT_NEAR(got.max.y, y1, 1e-9);
}

}  // namespace doc::fixtures
