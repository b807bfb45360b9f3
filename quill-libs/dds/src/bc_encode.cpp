// BC1-BC5 block compression: colour endpoints along the principal axis of the block's colours, improved by least
// squares on the chosen indices; one-channel blocks try two endpoint pairs. Fixed arrays only, no allocation.
#include <cmath>
#include <algorithm>
#include <compare>

#include "dds/bc.hpp"

namespace dds::bc {
namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct Mat3 {
  float m[3][3] = {};
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};

std::uint16_t quantise(Vec3 c) {
  const auto q = [](float x, float top) {
    x = std::fmin(std::fmax(x, 0.0f), 255.0f);
    return static_cast<unsigned>(std::round(x * top / 255.0f));
  };
  return static_cast<std::uint16_t>(q(c.x, 31.0f) << 11 | q(c.y, 63.0f) << 5 | q(c.z, 31.0f));
}

Vec3 principal_axis(const Mat3& cov) {
  Vec3 best{};
  float best_score = 0;
  bool have = false;
  for (int start = 0; start < 3; ++start) {
    Vec3 v{start == 0 ? 1.0f : 0.0f, start == 1 ? 1.0f : 0.0f, start == 2 ? 1.0f : 0.0f};
    for (int step = 0; step < 8; ++step) {
      const Vec3 w = cov * v;
      const float len = std::sqrt(dot(w, w));
      if (!std::isnormal(len)) break;
      const Vec3 next = w * (1.0f / len);
      if (next == v) break;
      v = next;
    }
    const float score = dot(v, cov * v);
    if (!have || std::strong_order(score, best_score) >= 0) best = v, best_score = score, have = true;
  }
  return best;
}

struct Candidate {
  Block8 block{};
  std::uint64_t error = 0;
  bool kept = false;
};

void put_le16(std::uint8_t* p, unsigned v) { p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8); }

// Evaluates one endpoint pair in one mode against the palette a reader decodes; keeps it when strictly better.
void evaluate(const Pixels& px, std::uint16_t fit, std::uint16_t transparent, std::uint16_t a, std::uint16_t b,
              bool four_colour, Candidate& best) {
  const std::uint16_t c0 = four_colour ? std::max(a, b) : std::min(a, b), c1 = four_colour ? std::min(a, b) : std::max(a, b);
  std::uint8_t probe[8] = {};
  put_le16(probe, c0);
  put_le16(probe + 2, c1);
  probe[4] = 0xE4;  // pixels 0-3 take palette entries 0-3
  const Pixels pal = decode_colour_block(probe, true);
  const int entries = c0 > c1 ? 4 : 3;
  std::uint32_t indices = 0;
  std::uint64_t error = 0;
  for (int i = 0; i < 16; ++i) {
    unsigned k = 0;
    if (transparent >> i & 1) {
      k = 3;
    } else if (fit >> i & 1) {
      std::uint32_t nearest = UINT32_MAX;
      for (int e = 0; e < entries; ++e) {
        std::uint32_t d = 0;
        for (int c = 0; c < 3; ++c) {
          const int diff = int{px[4 * i + c]} - int{pal[4 * e + c]};
          d += static_cast<std::uint32_t>(diff * diff);
        }
        if (d < nearest) nearest = d, k = static_cast<unsigned>(e);
      }
      error += nearest;
    }
    indices |= k << (2 * i);
  }
  if (best.kept && error >= best.error) return;
  best.kept = true;
  best.error = error;
  put_le16(best.block.data(), c0);
  put_le16(best.block.data() + 2, c1);
  for (int i = 0; i < 4; ++i) best.block[4 + i] = static_cast<std::uint8_t>(indices >> (8 * i));
}

}  // namespace

Block8 encode_colour_block(const Pixels& px, std::uint16_t fit, std::uint16_t transparent, bool three_colour_allowed) {
  Vec3 colours[16];
  int n = 0;
  for (int i = 0; i < 16; ++i)
    if (fit >> i & 1) colours[n++] = {float(px[4 * i]), float(px[4 * i + 1]), float(px[4 * i + 2])};
  if (n == 0) {
    Block8 b{};
    if (transparent) b[4] = b[5] = b[6] = b[7] = 0xFF;
    return b;
  }
  bool all_equal = true;
  for (int i = 1; i < n; ++i) all_equal = all_equal && colours[i] == colours[0];
  Vec3 e0 = colours[0], e1 = colours[0];
  if (!all_equal) {
    Vec3 mean{};
    for (int i = 0; i < n; ++i) mean = mean + colours[i];
    mean = mean * (1.0f / static_cast<float>(n));
    Mat3 cov;
    for (int i = 0; i < n; ++i) {
      const Vec3 d = colours[i] - mean;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cov.m[r][c] += d[r] * d[c];
    }
    const Vec3 axis = principal_axis(cov);
    float tmin = INFINITY, tmax = -INFINITY;
    for (int i = 0; i < n; ++i) {
      const float t = dot(colours[i] - mean, axis);
      tmin = std::fmin(tmin, t), tmax = std::fmax(tmax, t);
    }
    e0 = mean + axis * tmin;
    e1 = mean + axis * tmax;
  }

  const bool try_four = transparent == 0, try_three = transparent != 0 || three_colour_allowed;
  Candidate best;
  std::uint16_t pairs[3][2];
  int evaluated = 0;
  std::uint16_t a = quantise(e0), b = quantise(e1);
  for (;;) {
    pairs[evaluated][0] = a, pairs[evaluated][1] = b;
    ++evaluated;
    if (try_four) evaluate(px, fit, transparent, a, b, true, best);
    if (try_three) evaluate(px, fit, transparent, a, b, false, best);
    if (evaluated == 3 || best.error == 0) break;
    // Least squares on the best block's indices: each pixel a weighted mix of the two stored colours.
    const unsigned c0 = best.block[0] | best.block[1] << 8, c1 = best.block[2] | best.block[3] << 8;
    const std::uint32_t idx = best.block[4] | best.block[5] << 8 | best.block[6] << 16 | std::uint32_t{best.block[7]} << 24;
    float A = 0, B = 0, C = 0;
    Vec3 X{}, Y{};
    for (int i = 0; i < 16; ++i) {
      if (!(fit >> i & 1)) continue;
      float w = 0;
      switch (idx >> (2 * i) & 3) {
        case 0: w = 1; break;
        case 1: w = 0; break;
        case 2: w = c0 > c1 ? 2.0f / 3.0f : 0.5f; break;
        default:
          if (!(c0 > c1)) continue;
          w = 1.0f / 3.0f;
      }
      const Vec3 c{float(px[4 * i]), float(px[4 * i + 1]), float(px[4 * i + 2])};
      A += w * w, B += (1 - w) * (1 - w), C += w * (1 - w);
      X = X + c * w, Y = Y + c * (1 - w);
    }
    const float det = A * B - C * C;
    if (std::fabs(det) < 0.001f) break;
    a = quantise((X * B - Y * C) * (1.0f / det));
    b = quantise((Y * A - X * C) * (1.0f / det));
    bool seen = false;
    for (int p = 0; p < evaluated; ++p)
      seen = seen || (pairs[p][0] == a && pairs[p][1] == b) || (pairs[p][0] == b && pairs[p][1] == a);
    if (seen) break;
  }
  return best.block;
}

Bc4Encoded encode_bc4_block(const Values& v, std::uint16_t valid, std::uint8_t a0, std::uint8_t a1) {
  const auto pal = bc4_palette(a0, a1);
  std::uint64_t bits = 0;
  std::uint32_t error = 0;
  for (int i = 0; i < 16; ++i) {
    if (!(valid >> i & 1)) continue;
    unsigned k = 0, nearest = UINT32_MAX;
    for (unsigned e = 0; e < 8; ++e) {
      const int d = int{v[i]} - int{pal[e]};
      if (static_cast<unsigned>(d * d) < nearest) nearest = static_cast<unsigned>(d * d), k = e;
    }
    error += nearest;
    bits |= std::uint64_t{k} << (3 * i);
  }
  Bc4Encoded out{{a0, a1}, error};
  for (int i = 0; i < 6; ++i) out.block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return out;
}

Block8 encode_channel_block(const Values& v, std::uint16_t valid) {
  std::uint8_t lo = 255, hi = 0, lo_other = 255, hi_other = 0;
  bool any = false, any_other = false;
  for (int i = 0; i < 16; ++i) {
    if (!(valid >> i & 1)) continue;
    any = true;
    lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
    if (v[i] != 0 && v[i] != 255) any_other = true, lo_other = std::min(lo_other, v[i]), hi_other = std::max(hi_other, v[i]);
  }
  if (!any) lo = hi = 0;
  if (!any_other) lo_other = hi_other = 0;
  const Bc4Encoded a = encode_bc4_block(v, valid, hi, lo), b = encode_bc4_block(v, valid, lo_other, hi_other);
  return b.error < a.error ? b.block : a.block;
}

Block8 encode_bc1_block(const Pixels& px, std::uint16_t valid) {
  std::uint16_t transparent = 0;
  for (int i = 0; i < 16; ++i)
    if ((valid >> i & 1) && px[4 * i + 3] < 128) transparent |= static_cast<std::uint16_t>(1u << i);
  return encode_colour_block(px, static_cast<std::uint16_t>(valid & ~transparent), transparent, true);
}

namespace {
Block16 join(const Block8& a, const Block8& b) {
  Block16 out{};
  std::copy(a.begin(), a.end(), out.begin());
  std::copy(b.begin(), b.end(), out.begin() + 8);
  return out;
}
Values channel(const Pixels& px, int c) {
  Values v{};
  for (int i = 0; i < 16; ++i) v[i] = px[4 * i + c];
  return v;
}
}  // namespace

Block16 encode_bc2_block(const Pixels& px, std::uint16_t valid) {
  Block8 alpha{};
  for (int i = 0; i < 16; ++i)
    if (valid >> i & 1) alpha[i / 2] |= static_cast<std::uint8_t>((px[4 * i + 3] * 15 + 127) / 255 << (4 * (i % 2)));
  return join(alpha, encode_colour_block(px, valid, 0, false));
}

Block16 encode_bc3_block(const Pixels& px, std::uint16_t valid) {
  return join(encode_channel_block(channel(px, 3), valid), encode_colour_block(px, valid, 0, false));
}

Block16 encode_bc5_block(const Pixels& px, std::uint16_t valid) {
  return join(encode_channel_block(channel(px, 0), valid), encode_channel_block(channel(px, 1), valid));
}

}  // namespace dds::bc
