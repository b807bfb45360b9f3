#pragma once
// Angle conventions shared by every arc, ellipse and sweep routine of the kernel.
namespace geom {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfMax = 8.988465674311579e307;

// The angle reduced into [0, 2π); a non-finite angle gives 0.
double normalize_angle(double a);
// Counter-clockwise sweep from start to end in [0, 2π); 0 when the difference is not finite.
double sweep_of(double start, double end);
// The sweep as a length of angle: a sweep not above 1e-9 stands for a whole turn.
double effective_sweep(double start, double end);
// Whether angle a lies on the counter-clockwise sweep from start to end (1e-12 slack at both ends).
bool angle_in_sweep(double a, double start, double end);
// Midpoint of two reals; halves are added separately where the sum could overflow.
double mid_real(double a, double b);

}  // namespace geom
