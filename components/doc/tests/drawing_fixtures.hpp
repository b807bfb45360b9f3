#pragma once
// Small drawings shared by the drawing-model tests.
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

}  // namespace doc::fixtures
