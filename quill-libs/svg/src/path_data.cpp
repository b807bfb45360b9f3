#include "svg/path_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace svg::path_data {
namespace {

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
void skip_separators(Cursor& c) {
  while (c.pos < c.text.size() && is_separator(c.text[c.pos])) ++c.pos;
}

constexpr std::size_t kMaxCommands = 100000;
const std::string kMissing = "SVG: path command is missing coordinates";

std::size_t argument_count(char upper) {
  switch (upper) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
  }
}

}  // namespace

std::optional<double> next_number(Cursor& c) {
  skip_separators(c);
  const std::size_t start = c.pos;
  std::size_t p = c.pos;
  const std::string_view t = c.text;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  bool digit = false, dot = false, exp = false;
  while (p < t.size()) {
    const char ch = t[p];
    if (ch >= '0' && ch <= '9') {
      digit = true;
      ++p;
    } else if (ch == '.' && !dot && !exp) {
      dot = true;
      ++p;
    } else if ((ch == 'e' || ch == 'E') && digit && !exp) {
      exp = true;
      ++p;
      if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    } else {
      break;
    }
  }
  if (!digit) {
    c.pos = start;
    return std::nullopt;
  }
  c.pos = p;
  std::size_t from = start;
  if (t[from] == '+') ++from;  // from_chars takes no plus sign
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data() + from, t.data() + p, v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow gives 0; overflow fails.
    const auto e = t.substr(start, p - start);
    const bool negative_exp = e.find("e-") != std::string_view::npos || e.find("E-") != std::string_view::npos;
    if (negative_exp) return t[start] == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != t.data() + p || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<double> number_list(std::string_view text, std::size_t limit) {
  std::vector<double> out;
  Cursor c{text, 0};
  while (out.size() < limit) {
    const auto v = next_number(c);
    if (!v) break;
    out.push_back(*v);
  }
  return out;
}

std::expected<std::vector<Subpath>, std::string> parse(std::string_view d) {
  std::vector<Subpath> out;
  Point current, start, last_c2, last_q;
  bool after_cubic = false, after_quad = false;
  std::vector<PathSegment> segs;
  char command = 0;  // as written; 0 = none
  std::size_t commands = 0;
  Cursor c{d, 0};
  auto store = [&](bool closed) {
    if (!segs.empty()) out.push_back(Subpath{std::move(segs), start, closed});
    segs.clear();
  };
  while (true) {
    skip_separators(c);
    if (c.pos >= d.size()) break;
    const char ch = d[c.pos];
    double args[7];
    std::size_t first = 0;
    if (is_letter(ch)) {
      ++c.pos;
      if (ch == 'Z' || ch == 'z') {
        store(true);
        current = start;
        command = 0;
        after_cubic = after_quad = false;
        continue;
      }
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (argument_count(upper) == 0) return std::unexpected(fmt::format("SVG: unknown path command `{}`", ch));
      command = ch;
    } else {
      Cursor probe = c;
      const auto v = next_number(probe);
      if (!v) break;  // ends quietly
      if (command == 0) return std::unexpected(std::string("SVG: path data does not start with a command"));
      c = probe;
      args[0] = *v;
      first = 1;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    const bool relative = command != upper;
    const std::size_t n = argument_count(upper);
    for (std::size_t i = first; i < n; ++i) {
      skip_separators(c);
      if (c.pos >= d.size() || is_letter(d[c.pos])) return std::unexpected(kMissing);
      if (upper == 'A' && (i == 3 || i == 4)) {
        const char f = d[c.pos];
        if (f != '0' && f != '1') return std::unexpected(kMissing);
        args[i] = f == '1';
        ++c.pos;
        continue;
      }
      const auto v = next_number(c);
      if (!v) return std::unexpected(kMissing);
      args[i] = *v;
    }
    if (++commands > kMaxCommands) return std::unexpected(std::string("SVG: path has too many segments"));
    auto abs = [&](double x, double y) { return relative ? Point{current.x + x, current.y + y} : Point{x, y}; };
    bool cubic = false, quad = false;
    switch (upper) {
      case 'M':
        store(false);
        current = start = abs(args[0], args[1]);
        command = relative ? 'l' : 'L';
        break;
      case 'L': current = abs(args[0], args[1]), segs.push_back(segment::Line{current}); break;
      case 'H': current = Point{relative ? current.x + args[0] : args[0], current.y}, segs.push_back(segment::Line{current}); break;
      case 'V': current = Point{current.x, relative ? current.y + args[0] : args[0]}, segs.push_back(segment::Line{current}); break;
      case 'C': {
        const Point c1 = abs(args[0], args[1]), c2 = abs(args[2], args[3]), e = abs(args[4], args[5]);
        segs.push_back(segment::Cubic{c1, c2, e});
        last_c2 = c2, current = e, cubic = true;
        break;
      }
      case 'S': {
        const Point c1 = after_cubic ? Point{2 * current.x - last_c2.x, 2 * current.y - last_c2.y} : current;
        const Point c2 = abs(args[0], args[1]), e = abs(args[2], args[3]);
        segs.push_back(segment::Cubic{c1, c2, e});
        last_c2 = c2, current = e, cubic = true;
        break;
      }
      case 'Q': case 'T': {
        const Point q = upper == 'Q' ? abs(args[0], args[1])
                        : after_quad ? Point{2 * current.x - last_q.x, 2 * current.y - last_q.y} : current;
        const Point e = upper == 'Q' ? abs(args[2], args[3]) : abs(args[0], args[1]);
        const Point c1{current.x + 2.0 / 3.0 * (q.x - current.x), current.y + 2.0 / 3.0 * (q.y - current.y)};
        const Point c2{e.x + 2.0 / 3.0 * (q.x - e.x), e.y + 2.0 / 3.0 * (q.y - e.y)};
        segs.push_back(segment::Cubic{c1, c2, e});
        last_q = q, current = e, quad = true;
        break;
      }
      case 'A': {
        const Point e = abs(args[5], args[6]);
        segs.push_back(segment::Arc{args[3] != 0, args[4] != 0, std::fabs(args[0]), std::fabs(args[1]), args[2], e});
        current = e;
        break;
      }
      default: break;
    }
    after_cubic = cubic;
    after_quad = quad;
  }
  store(false);
  return out;
}

std::optional<ArcCenter> arc_to_center(Point p0, Point p1, double rx, double ry, double phi, bool large_arc, bool sweep) {
  if (!(rx > 0) || !(ry > 0)) return std::nullopt;
  constexpr double kTiny = 2.2250738585072014e-308, kEps = 2.220446049250313e-16, kTwoPi = 2 * std::numbers::pi;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  double coef = std::sqrt(std::max(0.0, rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) /
                          std::max(kTiny, rx2 * y1 * y1 + ry2 * x1 * x1));
  if (large_arc == sweep) coef = -coef;
  const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
  ArcCenter out;
  out.center = {cs * cxp - sn * cyp + (p0.x + p1.x) / 2, sn * cxp + cs * cyp + (p0.y + p1.y) / 2};
  auto angle = [&](double ux, double uy, double vx, double vy) {
    const double len = std::max(kTiny, std::hypot(ux, uy) * std::hypot(vx, vy));
    const double a = std::acos(std::clamp((ux * vx + uy * vy) / len, -1.0, 1.0));
    return (ux * vy - uy * vx) < 0 ? -a : a;
  };
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry, vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  out.start_angle = angle(1, 0, ux, uy);
  double sweep_angle = std::fmod(angle(ux, uy, vx, vy), kTwoPi);
  if (sweep_angle < 0) sweep_angle += kTwoPi;
  if (!sweep) {
    if (sweep_angle >= kTwoPi) sweep_angle = large_arc ? -kTwoPi : -kEps;
    else sweep_angle -= kTwoPi;
  } else if (sweep_angle <= kEps) {
    sweep_angle = large_arc ? kTwoPi : kEps;
  }
  out.sweep_angle = sweep_angle;
  return out;
}

}  // namespace svg::path_data
