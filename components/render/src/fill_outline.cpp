// Outline of a triangle list: edges covered an odd number of times, chained into polylines.
#include "render/fill_outline.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace render {

namespace {

constexpr std::size_t kMaxPoints = 600'000;

struct Key {
  std::uint64_t x, y;
  friend bool operator==(const Key&, const Key&) = default;
};
Key key_of(geom::Vec2 p) { return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)}; }
struct KeyHash {
  std::size_t operator()(const Key& k) const { return std::hash<std::uint64_t>{}(k.x * 0x9E3779B97F4A7C15ull ^ k.y); }
};
struct EdgeKey {
  Key a, b;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};
struct EdgeHash {
  std::size_t operator()(const EdgeKey& e) const { return KeyHash{}(e.a) * 31 ^ KeyHash{}(e.b); }
};

// x, then y, in the total order of doubles.
bool less_point(geom::Vec2 p, geom::Vec2 q) {
  const auto c = std::strong_order(p.x, q.x);
  if (c != 0) return c < 0;
  return std::strong_order(p.y, q.y) < 0;
}

struct Edge {
  geom::Vec2 a, b;
};

}  // namespace

std::vector<std::vector<geom::Vec2>> fill_outline(std::span<const geom::Vec2> points) {
  std::vector<std::vector<geom::Vec2>> out;
  if (points.size() > kMaxPoints) {
    geom::Extents box;
    for (const geom::Vec2 p : points) box.include_point(p);
    if (box.is_empty()) return out;
    out.push_back({box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min});
    return out;
  }
  std::map<double, std::vector<std::pair<double, double>>> horizontal;
  std::unordered_map<EdgeKey, std::pair<Edge, std::uint32_t>, EdgeHash> counted;
  const std::size_t n = points.size() - points.size() % 3;
  for (std::size_t i = 0; i < n; i += 3) {
    for (int k = 0; k < 3; ++k) {
      geom::Vec2 a = points[i + k], b = points[i + (k + 1) % 3];
      if (!a.is_finite() || !b.is_finite() || key_of(a) == key_of(b)) continue;
      if (a.y == b.y) {
        horizontal[a.y].push_back({std::min(a.x, b.x), std::max(a.x, b.x)});
        continue;
      }
      if (less_point(b, a)) std::swap(a, b);
      auto& slot = counted[EdgeKey{key_of(a), key_of(b)}];
      slot.first = {a, b};
      ++slot.second;
    }
  }
  std::vector<Edge> edges;
  for (auto& [y, intervals] : horizontal) {
    std::vector<double> xs;
    for (const auto& [lo, hi] : intervals) xs.push_back(lo), xs.push_back(hi);
    std::ranges::sort(xs, [](double p, double q) { return std::strong_order(p, q) < 0; });
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<int> diff(xs.size() + 1, 0);
    for (const auto& [lo, hi] : intervals) {
      ++diff[std::ranges::lower_bound(xs, lo) - xs.begin()];
      --diff[std::ranges::lower_bound(xs, hi) - xs.begin()];
    }
    std::uint8_t cover = 0;
    std::optional<double> open;
    for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
      cover = static_cast<std::uint8_t>(cover + diff[j]);
      const bool boundary = (cover & 1) != 0;
      if (boundary && !open) open = xs[j];
      if (!boundary && open) edges.push_back({{*open, y}, {xs[j], y}}), open.reset();
    }
    if (open) edges.push_back({{*open, y}, {xs.back(), y}});
  }
  for (const auto& [key, slot] : counted)
    if (slot.second % 2 == 1) edges.push_back(slot.first);
  std::ranges::sort(edges, [](const Edge& e, const Edge& f) {
    if (e.a != f.a) return less_point(e.a, f.a);
    return less_point(e.b, f.b);
  });

  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> at;
  for (std::size_t i = 0; i < edges.size(); ++i) at[key_of(edges[i].a)].push_back(i), at[key_of(edges[i].b)].push_back(i);
  std::vector<bool> used(edges.size(), false);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<geom::Vec2> line{edges[i].a, edges[i].b};
    for (;;) {
      const geom::Vec2 last = line.back();
      std::optional<std::size_t> next;
      for (const std::size_t j : at[key_of(last)])
        if (!used[j]) {
          next = j;
          break;
        }
      if (!next) break;
      used[*next] = true;
      line.push_back(key_of(edges[*next].a) == key_of(last) ? edges[*next].b : edges[*next].a);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace render
