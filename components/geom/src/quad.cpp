#include "geom/quad.hpp"

#include <cmath>

#include "geom/angle.hpp"
#include "geom/nurbs.hpp"

namespace geom::quad {

namespace {
constexpr double kNode1 = 0.5384693101056831;
constexpr double kNode2 = 0.906179845938664;
constexpr double kW0 = 0.5688888888888889;
constexpr double kW1 = 0.4786286704993665;
constexpr double kW2 = 0.2369268850561891;
}  // namespace

double gauss5(double a, double b, Speed speed) {
  const double m = mid_real(a, b);
  const double h = (b - a) / 2.0;
  const double sum = kW0 * speed(m) + kW1 * (speed(m - kNode1 * h) + speed(m + kNode1 * h)) +
                     kW2 * (speed(m - kNode2 * h) + speed(m + kNode2 * h));
  return h * sum;
}

double adaptive_length(double a, double b, double whole, int depth, Speed speed) {
  const double m = mid_real(a, b);
  const double left = gauss5(a, m, speed);
  const double right = gauss5(m, b, speed);
  const double s = left + right;
  if (depth <= 0 || !std::isfinite(s) || std::fabs(s) * 1e-10 >= std::fabs(s - whole)) return s;
  return adaptive_length(a, m, left, depth - 1, speed) + adaptive_length(m, b, right, depth - 1, speed);
}

void SplineSpanSpeed::enter(double t0, double t1) {
  k = nurbs::find_span(mid_real(t0, t1), s->degree, s->control.size(), s->knots);
}

Speed SplineSpanSpeed::speed() const {
  return Speed{[](const void* ctx, double t) {
                 const auto& in = *static_cast<const SplineSpanSpeed*>(ctx);
                 const Vec2 d = nurbs::derivative_in_span(*in.s, in.k, t);
                 return in.finite_only && !d.is_finite() ? 0.0 : std::hypot(d.x, d.y);
               },
               this};
}

double length_over_spans(const Spline& s, const std::vector<Spline::Interval>& spans, double sum) {
  SplineSpanSpeed in{&s};
  const Speed speed = in.speed();
  for (const auto& iv : spans) {
    in.enter(iv.t0, iv.t1);
    sum += adaptive_length(iv.t0, iv.t1, gauss5(iv.t0, iv.t1, speed), 10, speed);
  }
  return sum;
}

}  // namespace geom::quad
