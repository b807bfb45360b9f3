#include "doc/ole_frame.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "doc/text_util.hpp"

namespace doc {

namespace {
std::optional<double> parse_real(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Walks the tags outside code-102 groups ("{..." opens one, any other 102 closes it).
template <class F>
void outside_groups(const std::vector<RawTag>& tags, F&& visit) {
  bool skipping = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 102) {
      skipping = !tags[i].value.empty() && tags[i].value[0] == '{';
      continue;
    }
    if (skipping) continue;
    if (!visit(i)) return;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a hex letter written at position p should be lower case: follows the nearest letter of
// the old text within [lo, hi), the left one on a tie; upper case when there is none.
bool lower_near(const std::string& old, std::size_t p, std::size_t lo, std::size_t hi) {
  hi = std::min(hi, old.size());
  for (std::size_t d = 0; d < hi - lo + 1; ++d) {
    if (p >= lo + d && p - d < hi && is_letter(old[p - d])) return old[p - d] >= 'a';
    if (p + d < hi && is_letter(old[p + d])) return old[p + d] >= 'a';
  }
  return false;
}

bool close_enough(double a, double b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  const double tol = std::max(m * std::ldexp(1.0, -50), std::min(std::max(m, 1.0) * 1e-9, 1e-6));
  return std::fabs(a - b) <= tol;
}

struct Contribution {
  std::size_t tag;
  std::size_t start;  // first non-blank character of the value
  std::size_t bytes;
};

constexpr std::size_t kHeader = 98;
constexpr std::size_t kSlots[8] = {2, 10, 26, 34, 50, 58, 74, 82};

double read_le(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}
void write_le(std::uint8_t* p, double v) {
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i, bits >>= 8) p[i] = static_cast<std::uint8_t>(bits & 0xFF);
}

void patch_binary(std::vector<RawTag>& tags, const std::array<double, 8>& old_vals,
                  const std::array<double, 8>& new_vals) {
  std::uint8_t header[kHeader];
  std::size_t have = 0;
  std::vector<Contribution> parts;
  bool malformed = false;
  outside_groups(tags, [&](std::size_t i) {
    if (tags[i].code != 310) return true;
    const std::string& v = tags[i].value;
    std::string_view t = trim(v);
    if (t.size() % 2 != 0) return !(malformed = true);
    for (char c : t) {
      if (hex_value(c) < 0) return !(malformed = true);
    }
    const std::size_t start = static_cast<std::size_t>(t.data() - v.data());
    std::size_t taken = 0;
    for (std::size_t k = 0; k + 1 < t.size() && have < kHeader; k += 2, ++taken) {
      header[have++] = static_cast<std::uint8_t>(hex_value(t[k]) * 16 + hex_value(t[k + 1]));
    }
    if (taken > 0) parts.push_back({i, start, taken});
    return have < kHeader;
  });
  if (malformed || have < kHeader) return;
  for (std::size_t k = 0; k < 8; ++k) {
    if (!close_enough(read_le(header + kSlots[k]), old_vals[k])) return;
  }
  for (std::size_t k = 0; k < 8; ++k) write_le(header + kSlots[k], new_vals[k]);

  static constexpr char kUpper[] = "0123456789ABCDEF";
  std::size_t at = 0;
  for (const auto& part : parts) {
    std::string& v = tags[part.tag].value;
    const std::string old = v;
    const std::size_t end = part.start + 2 * part.bytes;
    for (std::size_t b = 0; b < part.bytes; ++b, ++at) {
      for (int half = 0; half < 2; ++half) {
        const std::size_t pos = part.start + 2 * b + static_cast<std::size_t>(half);
        const int nibble = half == 0 ? header[at] >> 4 : header[at] & 0xF;
        char c = kUpper[nibble];
        if (nibble >= 10 && lower_near(old, pos, part.start, end + 64)) c = static_cast<char>(c - 'A' + 'a');
        v[pos] = c;
      }
    }
  }
}
}  // namespace

namespace extents {
std::optional<OleCorners> ole_frame_corners(const std::vector<RawTag>& tags) {
  static constexpr int kCodes[4] = {10, 20, 11, 21};
  std::array<std::optional<double>, 4> vals;
  OleCorners out;
  bool bad = false;
  outside_groups(tags, [&](std::size_t i) {
    for (int k = 0; k < 4; ++k) {
      if (tags[i].code != kCodes[k] || vals[k]) continue;
      vals[k] = parse_real(tags[i].value);
      if (!vals[k]) return !(bad = true);
      out.positions[k] = i;
    }
    return !(vals[0] && vals[1] && vals[2] && vals[3]);
  });
  if (bad || !(vals[0] && vals[1] && vals[2] && vals[3])) return std::nullopt;
  out.x10 = *vals[0];
  out.y20 = *vals[1];
  out.x11 = *vals[2];
  out.y21 = *vals[3];
  return out;
}
}  // namespace extents

namespace ole_frame {
void transform(std::vector<RawTag>& tags, const geom::Affine2& m) {
  auto c = extents::ole_frame_corners(tags);
  if (!c) return;
  const double s = (std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d)) * 1e-12;
  Vec2 p, q;
  if ((std::fabs(m.b) <= s && std::fabs(m.c) <= s) || (std::fabs(m.a) <= s && std::fabs(m.d) <= s)) {
    p = m.apply({c->x10, c->y20});
    q = m.apply({c->x11, c->y21});
  } else {
    // Rotated or sheared: the frame keeps its shape, only its centre follows.
    const Vec2 centre = m.apply({(c->x10 + c->x11) / 2, (c->y20 + c->y21) / 2});
    double k = std::sqrt(std::fabs(m.det()));
    if (std::fabs(k - 1.0) < 1e-12) k = 1.0;
    Vec2 half{k * std::fabs(c->x11 - c->x10) / 2, k * std::fabs(c->y21 - c->y20) / 2};
    if (std::fabs(m.b) > std::fabs(m.a)) std::swap(half.x, half.y);
    p = centre - half;
    q = centre + half;
  }
  if (!p.is_finite() || !q.is_finite()) return;
  const Vec2 ul{std::min(p.x, q.x), std::max(p.y, q.y)};
  const Vec2 lr{std::max(p.x, q.x), std::min(p.y, q.y)};
  const double fresh[4] = {ul.x, ul.y, lr.x, lr.y};
  for (int k = 0; k < 4; ++k) tags[c->positions[k]].value = format_real(fresh[k]);

  patch_binary(tags, {c->x10, c->y20, c->x11, c->y20, c->x11, c->y21, c->x10, c->y21},
               {ul.x, ul.y, lr.x, ul.y, lr.x, lr.y, ul.x, lr.y});
}
}  // namespace ole_frame

}  // namespace doc
