#include "fonts/shx_shape.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace fonts::shx {

namespace {

constexpr std::size_t kMaxStack = 64;
constexpr int kMaxDepth = 15;
constexpr std::uint64_t kMaxSteps = 200'000;
constexpr std::uint64_t kMaxPoints = 50'000;
constexpr double kMaxCoordinate = 10'000'000.0;
constexpr double kMinScale = 1e-9, kMaxScale = 10'000'000.0;
constexpr int kChordsPerTurn = 64;

// Unit displacement of a vector byte's low nibble.
constexpr std::array<geom::Vec2, 16> kDirections = {{{1, 0},
                                                     {1, 0.5},
                                                     {1, 1},
                                                     {0.5, 1},
                                                     {0, 1},
                                                     {-0.5, 1},
                                                     {-1, 1},
                                                     {-1, 0.5},
                                                     {-1, 0},
                                                     {-1, -0.5},
                                                     {-1, -1},
                                                     {-0.5, -1},
                                                     {0, -1},
                                                     {0.5, -1},
                                                     {1, -1},
                                                     {1, -0.5}}};

class ShapeMachine {
 public:
  ShapeMachine(const ShapeSource& source, bool vertical) : source_(source), vertical_(vertical) {}

  bool run(std::uint16_t code, int depth);
  bool draw_to(geom::Vec2 p);
  void lift_pen() {
    if (current_.size() >= 2) finished_.push_back(std::move(current_));
    current_.clear();
  }
  DecodedShape result() {
    lift_pen();
    return {std::move(finished_), pen_};
  }

 private:
  // The reader of one program: missing operands fail the shape.
  struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool done() const { return at >= bytes.size(); }
    bool u8(std::uint8_t& v) {
      if (at >= bytes.size()) return false;
      v = bytes[at++];
      return true;
    }
    bool s8(int& v) {
      std::uint8_t b = 0;
      if (!u8(b)) return false;
      v = static_cast<std::int8_t>(b);
      return true;
    }
  };

  bool step() { return ++steps_ <= kMaxSteps; }
  geom::Vec2 target(double dx, double dy) const { return {pen_.x + dx * scale_ * sx_, pen_.y + dy * scale_ * sy_}; }
  bool displace(double dx, double dy) { return draw_to(target(dx, dy)); }
  bool arc(double radius, double a0, double sweep);
  bool bulge(int dx, int dy, int bulge);
  bool subshape(Reader& r, int depth, bool skip);
  bool command(Reader& r, std::uint8_t op, int depth, bool skip, bool& end);

  const ShapeSource& source_;
  const bool vertical_;
  std::vector<geom::Vec2> stack_;
  std::vector<std::vector<geom::Vec2>> finished_;
  std::vector<geom::Vec2> current_;
  geom::Vec2 pen_;
  bool down_ = true;
  double scale_ = 1.0, sx_ = 1.0, sy_ = 1.0;
  std::uint64_t steps_ = 0, points_ = 0;
  bool skip_next_ = false;
};

bool ShapeMachine::draw_to(geom::Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::max(std::fabs(p.x), std::fabs(p.y)) > kMaxCoordinate)
    return false;
  if (down_) {
    if (current_.empty()) {
      current_.push_back(pen_);
      if (++points_ > kMaxPoints) return false;
    }
    current_.push_back(p);
    if (++points_ > kMaxPoints) return false;
  } else {
    lift_pen();
  }
  pen_ = p;
  return true;
}

// Chords from the pen position at the start of the arc.
bool ShapeMachine::arc(double radius, double a0, double sweep) {
  const geom::Vec2 p0 = pen_;
  const int n = down_ ? std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * std::numbers::pi) * kChordsPerTurn)),
                                   1, kChordsPerTurn)
                      : 1;
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + i * sweep / n;
    if (!draw_to({p0.x + (std::cos(a) - std::cos(a0)) * radius * sx_, p0.y + (std::sin(a) - std::sin(a0)) * radius * sy_}))
      return false;
  }
  return true;
}

bool ShapeMachine::bulge(int dx, int dy, int b) {
  const double f = std::clamp(b, -127, 127) / 127.0;
  if (f == 0.0 || !down_ || (dx == 0 && dy == 0)) return displace(dx, dy);
  const double g = (1 - f * f) / (4 * f);
  const geom::Vec2 v{-(dx / 2.0 - g * dy), -(dy / 2.0 + g * dx)};
  const double radius = std::hypot(v.x, v.y) * scale_;
  const double sweep = 4 * std::atan(f);
  if (!std::isfinite(sweep) || !(radius > 0 && std::isfinite(radius))) return true;
  return arc(radius, std::atan2(v.y, v.x), sweep);
}

bool ShapeMachine::subshape(Reader& r, int depth, bool skip) {
  std::uint8_t hi = 0, lo = 0;
  if (source_.kind() == ShxKind::Shapes) {
    if (!r.u8(lo)) return false;
    return skip || run(lo, depth + 1);
  }
  if (source_.kind() == ShxKind::UniFont) {
    if (!r.u8(hi) || !r.u8(lo)) return false;
    return skip || run(static_cast<std::uint16_t>(hi << 8 | lo), depth + 1);
  }
  std::uint8_t first = 0;
  if (!r.u8(first)) return false;
  if (first != 0) return skip || run(first, depth + 1);
  std::uint8_t xo = 0, yo = 0, w = 0, h = 0;
  if (!r.u8(hi) || !r.u8(lo) || !r.u8(xo) || !r.u8(yo) || !r.u8(w) || !r.u8(h)) return false;
  if (skip) return true;
  // An extended subshape: drawn in a box of its own, then the pen returns.
  lift_pen();
  const geom::Vec2 pen = pen_;
  const bool down = down_;
  const double sx = sx_, sy = sy_;
  pen_ = target(xo, yo);
  const double above = source_.above() > 0 ? source_.above() : 1.0;
  const double width = source_.width() > 0 ? source_.width() : above;
  sx_ = w * sx_ / width;
  sy_ = h * sy_ / above;
  const bool ok = run(static_cast<std::uint16_t>(hi << 8 | lo), depth + 1);
  lift_pen();
  sx_ = sx;
  sy_ = sy;
  pen_ = pen;
  down_ = down;
  return ok;
}

bool ShapeMachine::command(Reader& r, std::uint8_t op, int depth, bool skip, bool& end) {
  switch (op) {
    case 0: end = true; return true;
    case 1:
      if (!skip) down_ = true;
      return true;
    case 2:
      if (!skip) {
        down_ = false;
        lift_pen();
      }
      return true;
    case 3:
    case 4: {
      std::uint8_t n = 0;
      if (!r.u8(n)) return false;
      if (skip || n == 0) return true;
      scale_ = op == 3 ? scale_ / n : scale_ * n;
      return scale_ >= kMinScale && scale_ <= kMaxScale;
    }
    case 5:
      if (skip) return true;
      if (stack_.size() >= kMaxStack) return false;
      stack_.push_back(pen_);
      return true;
    case 6:
      if (skip) return true;
      lift_pen();
      if (!stack_.empty()) {
        pen_ = stack_.back();
        stack_.pop_back();
      }
      return true;
    case 7: return subshape(r, depth, skip);
    case 8: {
      int dx = 0, dy = 0;
      if (!r.s8(dx) || !r.s8(dy) || !step()) return false;
      return skip || displace(dx, dy);
    }
    case 9:
      while (true) {
        int dx = 0, dy = 0;
        if (!r.s8(dx) || !r.s8(dy) || !step()) return false;
        if (dx == 0 && dy == 0) return true;
        if (!skip && !displace(dx, dy)) return false;
      }
    case 10: {
      std::uint8_t radius = 0, o = 0;
      if (!r.u8(radius) || !r.u8(o)) return false;
      const double rr = radius * scale_;
      if (skip || !(rr > 0 && std::isfinite(rr))) return true;
      const int k = (o & 7) == 0 ? 8 : (o & 7);
      const double sweep = (o & 0x80 ? -k : k) * std::numbers::pi / 4;
      return arc(rr, ((o >> 4) & 7) * std::numbers::pi / 4, sweep);
    }
    case 11: {
      std::uint8_t start = 0, stop = 0, rh = 0, rl = 0, o = 0;
      if (!r.u8(start) || !r.u8(stop) || !r.u8(rh) || !r.u8(rl) || !r.u8(o)) return false;
      if (skip) return true;
      const double t = start / 256.0, u = stop == 0 ? 1.0 : stop / 256.0;
      const int k = o & 7, m = k == 0 ? 7 : k - 1;
      const double sign = o & 0x80 ? -1.0 : 1.0;
      const double sweep = (u + m - t) * sign * std::numbers::pi / 4;
      const double a0 = (((o >> 4) & 7) + sign * t) * std::numbers::pi / 4;
      const double rr = (rh * 256.0 + rl) * scale_;
      if (!std::isfinite(sweep) || !(rr > 0 && std::isfinite(rr))) return true;
      return arc(rr, a0, sweep);
    }
    case 12: {
      int dx = 0, dy = 0, b = 0;
      if (!r.s8(dx) || !r.s8(dy) || !r.s8(b) || !step()) return false;
      return skip || bulge(dx, dy, b);
    }
    case 13:
      while (true) {
        int dx = 0, dy = 0, b = 0;
        if (!r.s8(dx) || !r.s8(dy) || !step()) return false;
        if (dx == 0 && dy == 0) return true;
        if (!r.s8(b)) return false;
        if (!skip && !bulge(dx, dy, b)) return false;
      }
    case 14:
      if (!skip && source_.dual_orientation() && !vertical_) skip_next_ = true;
      return true;
    case 15: return true;
    default: {
      const geom::Vec2 d = kDirections[op & 0xF];
      const double len = op >> 4;
      return skip || displace(len * d.x, len * d.y);
    }
  }
}

bool ShapeMachine::run(std::uint16_t code, int depth) {
  if (depth > kMaxDepth) return false;
  const auto bytes = source_.shape_bytes(code);
  if (!bytes) return false;
  Reader r{*bytes};
  while (!r.done()) {
    if (!step()) return false;
    std::uint8_t op = 0;
    r.u8(op);
    const bool skip = skip_next_;
    skip_next_ = false;
    bool end = false;
    if (!command(r, op, depth, skip, end)) return false;
    if (end) return true;
  }
  return true;
}

}  // namespace

std::optional<DecodedShape> decode_shape(const ShapeSource& source, std::uint16_t code, bool vertical) {
  ShapeMachine m(source, vertical);
  if (!m.run(code, 0)) return std::nullopt;
  return m.result();
}

}  // namespace fonts::shx
