#include <algorithm>
#include <cmath>
#include <cstring>

#include "metadata/metadata.hpp"

namespace metadata {

unsigned tiff_type_size(std::uint16_t type);
std::uint64_t tiff_read_uint(const TiffBlock& b, std::uint64_t pos, unsigned size);

namespace {

constexpr std::uint16_t kOrientation = 274, kXRes = 282, kYRes = 283, kResUnit = 296;
constexpr std::uint16_t kJpegOffset = 513, kJpegLength = 514;

const IfdEntry* find(const Ifd& ifd, std::uint16_t tag) {
  for (const auto& e : ifd.entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

std::optional<double> rational(const TiffBlock& b, const IfdEntry* e) {
  if (!e || e->type != 5 || e->count < 1) return std::nullopt;
  if (e->value_pos > b.bytes.size() || b.bytes.size() - e->value_pos < 8) return std::nullopt;
  const double num = static_cast<double>(tiff_read_uint(b, e->value_pos, 4));
  const double den = static_cast<double>(tiff_read_uint(b, e->value_pos + 4, 4));
  if (den == 0) return std::nullopt;
  return num / den;
}

bool valid(double v) { return std::isfinite(v) && v > 0 && v <= 1'000'000; }

// Where the TIFF structure starts inside the given bytes (after an optional "Exif\0\0").
std::size_t tiff_start(Bytes exif) { return exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? 6 : 0; }

void write_uint(std::vector<std::uint8_t>& out, std::size_t pos, std::uint64_t v, unsigned size, bool be) {
  for (unsigned i = 0; i < size; ++i)
    out[pos + i] = static_cast<std::uint8_t>(be ? v >> (8 * (size - 1 - i)) : v >> (8 * i));
}

// A rational N/1 near whole numbers, else round(v x 1000)/1000.
std::pair<std::uint32_t, std::uint32_t> to_rational(float v) {
  const double d = v;
  if (std::fabs(d - std::round(d)) <= 0.001) return {static_cast<std::uint32_t>(std::clamp(std::round(d), 0.0, 4294967295.0)), 1};
  return {static_cast<std::uint32_t>(std::clamp(std::round(d * 1000), 0.0, 4294967295.0)), 1000};
}

std::vector<std::uint8_t> minimal_block(Resolution r) {
  // "II*", one directory of three entries at offset 8, the two rationals after it.
  std::vector<std::uint8_t> out(8 + 2 + 3 * 12 + 4 + 16, 0);
  out[0] = out[1] = 'I';
  out[2] = 42;
  write_uint(out, 4, 8, 4, false);
  write_uint(out, 8, 3, 2, false);
  const std::size_t data = 8 + 2 + 36 + 4;
  auto entry = [&](std::size_t i, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    const std::size_t e = 10 + i * 12;
    write_uint(out, e, tag, 2, false);
    write_uint(out, e + 2, type, 2, false);
    write_uint(out, e + 4, 1, 4, false);
    write_uint(out, e + 8, value, type == 3 ? 2 : 4, false);
  };
  entry(0, kXRes, 5, static_cast<std::uint32_t>(data));
  entry(1, kYRes, 5, static_cast<std::uint32_t>(data + 8));
  entry(2, kResUnit, 3, 2);
  const auto [xn, xd] = to_rational(r.first);
  const auto [yn, yd] = to_rational(r.second);
  write_uint(out, data, xn, 4, false);
  write_uint(out, data + 4, xd, 4, false);
  write_uint(out, data + 8, yn, 4, false);
  write_uint(out, data + 12, yd, 4, false);
  return out;
}

}  // namespace

std::optional<Resolution> exif_resolution(Bytes exif) {
  const auto block = parse_tiff_header(exif);
  if (!block) return std::nullopt;
  const auto ifd = read_tiff_ifd(*block, block->first_ifd);
  if (!ifd) return std::nullopt;
  double scale = 1.0;
  if (const IfdEntry* unit = find(*ifd, kResUnit)) {
    const auto u = tiff_entry_value(*block, *unit, 0);
    if (u == 3u) scale = 2.54;
    else if (u != 2u) return std::nullopt;
  }
  const auto x = rational(*block, find(*ifd, kXRes)), y = rational(*block, find(*ifd, kYRes));
  if (!x || !y || !valid(*x * scale) || !valid(*y * scale)) return std::nullopt;
  return Resolution{static_cast<float>(*x * scale), static_cast<float>(*y * scale)};
}

std::uint16_t exif_orientation(Bytes exif) {
  const auto block = parse_tiff_header(exif);
  if (!block) return 1;
  const auto ifd = read_tiff_ifd(*block, block->first_ifd);
  if (!ifd) return 1;
  const IfdEntry* e = find(*ifd, kOrientation);
  if (!e) return 1;
  const auto v = tiff_entry_value(*block, *e, 0);
  return v && *v <= 0xFFFF ? static_cast<std::uint16_t>(*v) : 1;
}

std::vector<std::uint8_t> exif_clear_orientation(Bytes exif) {
  std::vector<std::uint8_t> out(exif.begin(), exif.end());
  const auto block = parse_tiff_header(exif);
  if (!block) return out;
  const auto ifd = read_tiff_ifd(*block, block->first_ifd);
  if (!ifd) return out;
  const IfdEntry* e = find(*ifd, kOrientation);
  if (!e || e->type != 3 || e->count < 1 || !tiff_entry_value(*block, *e, 0)) return out;
  write_uint(out, tiff_start(exif) + e->value_pos, 1, 2, block->big_endian);
  return out;
}

std::vector<std::uint8_t> exif_for_export(Bytes exif, std::optional<Resolution> resolution, bool add_missing) {
  const bool res_ok = resolution && valid(resolution->first) && valid(resolution->second);
  if (exif.empty()) return add_missing && res_ok ? minimal_block(*resolution) : std::vector<std::uint8_t>{};
  std::vector<std::uint8_t> out(exif.begin(), exif.end());
  const auto block = parse_tiff_header(exif);
  if (!block) return out;
  const std::size_t base = tiff_start(exif);
  const auto ifd0 = read_tiff_ifd(*block, block->first_ifd);
  if (!ifd0) return out;
  // The thumbnail of the second directory: zero its JPEG data and the link to that directory.
  if (ifd0->next != 0) {
    if (const auto ifd1 = read_tiff_ifd(*block, ifd0->next)) {
      const IfdEntry* off = find(*ifd1, kJpegOffset);
      const IfdEntry* len = find(*ifd1, kJpegLength);
      if (off && len) {
        const auto o = tiff_entry_value(*block, *off, 0), l = tiff_entry_value(*block, *len, 0);
        if (o && l && *o <= block->bytes.size() && *l <= block->bytes.size() - *o)
          std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(base + *o), *l, 0);
      }
    }
    const unsigned field = block->bigtiff ? 8 : 4;
    // The link follows the stored entry count (entries of unknown types are not in `entries`).
    const std::uint64_t count = tiff_read_uint(*block, ifd0->offset, block->bigtiff ? 8 : 2);
    const std::uint64_t link_pos = ifd0->offset + (block->bigtiff ? 8 : 2) + count * (block->bigtiff ? 20 : 12);
    if (link_pos + field <= block->bytes.size()) write_uint(out, base + link_pos, 0, field, block->big_endian);
  }
  if (!res_ok) return out;
  const IfdEntry* xe = find(*ifd0, kXRes);
  const IfdEntry* ye = find(*ifd0, kYRes);
  const auto old = exif_resolution(exif);
  if (old && std::fabs(old->first - resolution->first) <= 0.001 && std::fabs(old->second - resolution->second) <= 0.001)
    return out;
  auto set_rational = [&](const IfdEntry* e, float v) {
    if (!e || e->type != 5 || e->count < 1 || e->value_pos > block->bytes.size() || block->bytes.size() - e->value_pos < 8)
      return false;
    const auto [n, d] = to_rational(v);
    write_uint(out, base + e->value_pos, n, 4, block->big_endian);
    write_uint(out, base + e->value_pos + 4, d, 4, block->big_endian);
    return true;
  };
  const IfdEntry* unit = find(*ifd0, kResUnit);
  if (xe && ye && set_rational(xe, resolution->first) && set_rational(ye, resolution->second)) {
    if (unit && unit->type == 3 && tiff_entry_value(*block, *unit, 0))
      write_uint(out, base + unit->value_pos, 2, 2, block->big_endian);
  }
  // Adding missing tags means rebuilding the first directory; callers that need it write their own block.
  (void)add_missing;
  return out;
}

}  // namespace metadata
