#include "render/arrowheads.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace render::dim {

namespace {

using geom::Vec2;

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 mul(Vec2 a, double s) { return {a.x * s, a.y * s}; }

struct Alias {
  std::string_view name;
  ArrowKind kind;
};

constexpr std::array<Alias, 30> kAliases{{
    {"filled", ArrowKind::ClosedFilled},      {"closedfilled", ArrowKind::ClosedFilled},
    {"blank", ArrowKind::ClosedBlank},        {"closedblank", ArrowKind::ClosedBlank},
    {"closed", ArrowKind::Closed},            {"dot", ArrowKind::Dot},
    {"dotsmall", ArrowKind::DotSmall},        {"dotblank", ArrowKind::DotBlank},
    {"oblique", ArrowKind::Oblique},          {"tick", ArrowKind::ArchTick},
    {"archtick", ArrowKind::ArchTick},        {"architecturaltick", ArrowKind::ArchTick},
    {"open", ArrowKind::Open},                {"open90", ArrowKind::Open90},
    {"rightangle", ArrowKind::Open90},        {"open30", ArrowKind::Open30},
    {"origin", ArrowKind::Origin},            {"originindicator", ArrowKind::Origin},
    {"origin2", ArrowKind::Origin2},          {"originindicator2", ArrowKind::Origin2},
    {"small", ArrowKind::Small},              {"boxfilled", ArrowKind::BoxFilled},
    {"box", ArrowKind::BoxBlank},             {"boxblank", ArrowKind::BoxBlank},
    {"datumfilled", ArrowKind::DatumFilled},  {"datumtrianglefilled", ArrowKind::DatumFilled},
    {"datumblank", ArrowKind::DatumBlank},    {"datumtriangle", ArrowKind::DatumBlank},
    {"integral", ArrowKind::Integral},        {"none", ArrowKind::None},
}};

std::vector<Vec2> circle(Vec2 p, double r) {
  std::vector<Vec2> pts;
  pts.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    double a = i * std::numbers::pi / 12.0;
    pts.push_back({p.x + r * std::cos(a), p.y + r * std::sin(a)});
  }
  return pts;
}

}  // namespace

ArrowKind arrow_kind(std::string_view name) {
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key += c;
    }
  }
  for (const auto& a : kAliases) {
    if (a.name == key) return a.kind;
  }
  return ArrowKind::ClosedFilled;
}

std::vector<Vec2> disk_triangles(Vec2 c, double r) {
  std::vector<Vec2> out;
  out.reserve(72);
  for (int j = 0; j < 24; ++j) {
    double a0 = 2.0 * std::numbers::pi * j / 24.0, a1 = 2.0 * std::numbers::pi * (j + 1) / 24.0;
    out.push_back(c);
    out.push_back({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
    out.push_back({c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
  }
  return out;
}

ArrowGeometry arrow_geometry(ArrowKind kind, Vec2 p, Vec2 direction, double size) {
  Vec2 d = direction;
  if ((d.x == 0.0 && d.y == 0.0) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = {1.0, 0.0};
  Vec2 n{-d.y, d.x};
  double s = std::isfinite(size) ? std::abs(size) : 0.0;
  Vec2 q{d.x - d.y, d.x + d.y};
  if (q.x < -1e-12 || (std::abs(q.x) <= 1e-12 && q.y < 0)) q = {-q.x, -q.y};
  double ql = std::hypot(q.x, q.y);
  Vec2 k = ql <= 1e-9 ? Vec2{0.0, 0.0} : mul(q, 1.0 / ql);
  Vec2 b = sub(p, mul(d, s));
  ArrowGeometry g;
  auto square = [&]() {
    double a = s / 4;
    return std::array<Vec2, 4>{sub(sub(p, mul(d, a)), mul(n, a)), sub(add(p, mul(d, a)), mul(n, a)),
                               add(add(p, mul(d, a)), mul(n, a)), add(sub(p, mul(d, a)), mul(n, a))};
  };
  auto open = [&](double c, double t) {
    g.outlines.push_back({sub(sub(p, mul(d, s * c)), mul(n, s * t)), p, add(sub(p, mul(d, s * c)), mul(n, s * t))});
  };
  switch (kind) {
    case ArrowKind::ClosedFilled:
      g.fill = {p, add(b, mul(n, s / 6)), sub(b, mul(n, s / 6))};
      break;
    case ArrowKind::ClosedBlank:
      g.outlines.push_back({p, add(b, mul(n, s / 6)), sub(b, mul(n, s / 6)), p});
      break;
    case ArrowKind::Closed:
      g.outlines.push_back({p, add(b, mul(n, s / 6)), sub(b, mul(n, s / 6)), p});
      g.outlines.push_back({b, p});
      break;
    case ArrowKind::Dot:
      g.fill = disk_triangles(p, s / 4);
      break;
    case ArrowKind::DotSmall:
      g.fill = disk_triangles(p, s / 8);
      break;
    case ArrowKind::DotBlank:
      g.outlines.push_back(circle(p, s / 4));
      break;
    case ArrowKind::Oblique:
      g.outlines.push_back({sub(p, mul(k, s / 2)), add(p, mul(k, s / 2))});
      break;
    case ArrowKind::ArchTick: {
      Vec2 h = mul(k, s / 2);
      double hl = std::hypot(h.x, h.y);
      Vec2 w = hl <= 1e-9 ? Vec2{0.0, 0.0} : mul(Vec2{-h.y, h.x}, (s / 16) / hl);
      g.fill = {sub(sub(p, h), w), sub(add(p, h), w), add(add(p, h), w),
                sub(sub(p, h), w), add(add(p, h), w), add(sub(p, h), w)};
      break;
    }
    case ArrowKind::Open:
      open(0.9863939238321437, 0.16439898730535726);
      break;
    case ArrowKind::Open90:
      open(0.5, 0.5);
      break;
    case ArrowKind::Open30:
      open(0.9659258262890683, 0.25881904510252074);
      break;
    case ArrowKind::Origin:
      g.outlines.push_back(circle(p, s / 2));
      break;
    case ArrowKind::Origin2:
      g.outlines.push_back(circle(p, s / 2));
      g.outlines.push_back(circle(p, s / 4));
      break;
    case ArrowKind::Small:
      g.fill = {p, add(sub(p, mul(d, s / 2)), mul(n, s / 12)), sub(sub(p, mul(d, s / 2)), mul(n, s / 12))};
      break;
    case ArrowKind::BoxFilled: {
      auto c = square();
      g.fill = {c[0], c[1], c[2], c[0], c[2], c[3]};
      break;
    }
    case ArrowKind::BoxBlank: {
      auto c = square();
      g.outlines.push_back({c[0], c[1], c[2], c[3], c[0]});
      break;
    }
    case ArrowKind::DatumFilled:
      g.fill = {add(p, mul(n, s / 2)), sub(p, mul(n, s / 2)), sub(p, mul(d, s))};
      break;
    case ArrowKind::DatumBlank:
      g.outlines.push_back({add(p, mul(n, s / 2)), sub(p, mul(n, s / 2)), sub(p, mul(d, s)), add(p, mul(n, s / 2))});
      break;
    case ArrowKind::Integral: {
      std::vector<Vec2> pts;
      Vec2 perp{-k.y, k.x};
      for (int i = -8; i <= 8; ++i) {
        double t = i / 8.0;
        pts.push_back(add(add(p, mul(k, t * s / 2)), mul(perp, 0.12 * s * std::sin(std::numbers::pi * t))));
      }
      g.outlines.push_back(std::move(pts));
      break;
    }
    case ArrowKind::None:
      break;
  }
  return g;
}

}  // namespace render::dim
