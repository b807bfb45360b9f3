#pragma once
// Heights, width factors and slants made usable before any layout.
#include <algorithm>
#include <cmath>

namespace fonts {

// Not positive or not finite: 1.
inline double sane_height(double h) { return h > 0.0 && std::isfinite(h) ? h : 1.0; }
// Not finite or within 1e-6 of 0: 1.
inline double sane_width_factor(double w) { return std::isfinite(w) && std::fabs(w) > 1e-6 ? w : 1.0; }
// tan(oblique) limited to −10..10; 0 for an angle that is not finite.
inline double slant_of(double oblique) {
  const double t = std::isfinite(oblique) ? std::tan(oblique) : 0.0;
  return std::isnan(t) ? 0.0 : std::clamp(t, -10.0, 10.0);
}

}  // namespace fonts
