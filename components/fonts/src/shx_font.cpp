#include "fonts/shx_font.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

namespace fonts::shx {

namespace {

constexpr std::size_t kMaxFileBytes = 33'554'432;
constexpr std::size_t kMaxRanges = 256;
constexpr std::size_t kCacheEntries = 16'383;
constexpr std::uint64_t kCachePoints = 1'048'576;
constexpr std::string_view kShapes10 = "AutoCAD-86 shapes 1.0\r\n\x1A";
constexpr std::string_view kShapes11 = "AutoCAD-86 shapes 1.1\r\n\x1A";
constexpr std::string_view kBigFont = "AutoCAD-86 bigfont 1.0\r\n\x1A";
constexpr std::string_view kUniFont = "AutoCAD-86 unifont 1.0\r\n\x1A";

bool starts_with(std::span<const std::uint8_t> b, std::string_view sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin(),
                                              [](char c, std::uint8_t u) { return static_cast<std::uint8_t>(c) == u; });
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The font information: a name, then above, below, modes and one kind-specific byte.
void parse_font_info(ShxFontInfo& info, std::span<const std::uint8_t> name, std::span<const std::uint8_t> data) {
  info.info_seen = true;
  info.description.clear();
  for (std::size_t i = 0; i < name.size() && i < 255; ++i) {
    const std::uint8_t c = name[i];  // ISO 8859-1 to UTF-8
    if (c < 0x80) {
      info.description += static_cast<char>(c);
    } else {
      info.description += static_cast<char>(0xC0 | (c >> 6));
      info.description += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  auto at = [&](std::size_t i) -> double { return i < data.size() ? data[i] : 0; };
  info.above = at(0);
  info.below = at(1);
  info.dual_orientation = data.size() >= 3 && data[2] == 2;
  if (info.kind == ShxKind::UniFont && data.size() >= 4) info.encoding = data[3];
  info.width = 0.0;
  if (info.kind == ShxKind::BigFont && data.size() >= 5 && data[1] == 0) {
    info.below = 0;
    info.width = data[3];
  }
  if (info.width == 0.0) info.width = info.above;
}

// One definition [start, end): a NUL-terminated name, then the program.
void add_shape(ShxFontInfo& info, std::span<const std::uint8_t> file, std::uint16_t code, std::size_t start,
               std::size_t end) {
  if (start > end || end > file.size()) return;
  const auto first = file.begin() + static_cast<std::ptrdiff_t>(start);
  const auto last = file.begin() + static_cast<std::ptrdiff_t>(end);
  const auto nul = std::find(first, last, 0);
  if (nul == last) return;
  const std::size_t name_end = static_cast<std::size_t>(nul - file.begin());
  if (code == 0) {
    if (!info.info_seen) parse_font_info(info, file.subspan(start, name_end - start), file.subspan(name_end + 1, end - name_end - 1));
    return;
  }
  info.shapes[code] = {start, name_end, name_end + 1, end};
}

std::expected<void, ShxParseError> parse_shapes(ShxFontInfo& info, std::span<const std::uint8_t> b) {
  if (b.size() <= 29) return std::unexpected(ShxParseError::Truncated);
  const std::size_t n = u16(b, 28);
  if (b.size() < 30 + 4 * n) return std::unexpected(ShxParseError::Truncated);
  std::size_t start = 30 + 4 * n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t end = start + u16(b, 30 + 4 * i + 2);
    if (end > b.size()) break;
    add_shape(info, b, u16(b, 30 + 4 * i), start, end);
    start = end;
  }
  return {};
}

std::expected<void, ShxParseError> parse_big_font(ShxFontInfo& info, std::span<const std::uint8_t> b) {
  if (b.size() <= 30) return std::unexpected(ShxParseError::Truncated);
  const std::size_t r = u16(b, 29);
  if (r > kMaxRanges) return std::unexpected(ShxParseError::TooLarge);
  const std::size_t index = 31 + 4 * r;
  if (b.size() < index) return std::unexpected(ShxParseError::Truncated);
  for (std::size_t i = 0; i < r; ++i) {
    const std::uint16_t a = u16(b, 31 + 4 * i), z = u16(b, 31 + 4 * i + 2);
    info.ranges.emplace_back(std::min(a, z), std::max(a, z));
  }
  std::size_t count = u16(b, 27);
  if (index + 8 * count > b.size()) count = u16(b, 25);
  if (index + 8 * count > b.size()) return std::unexpected(ShxParseError::Truncated);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = index + 8 * i;
    const std::size_t len = u16(b, at + 2), off = u32(b, at + 4);
    if (len == 0 || off + len > b.size()) continue;
    add_shape(info, b, u16(b, at), off, off + len);
  }
  return {};
}

std::expected<void, ShxParseError> parse_uni_font(ShxFontInfo& info, std::span<const std::uint8_t> b) {
  if (b.size() <= 30) return std::unexpected(ShxParseError::Truncated);
  const std::uint32_t count = u32(b, 25);
  const std::size_t m = u16(b, 29);
  if (b.size() < 31 + m) return std::unexpected(ShxParseError::Truncated);
  const auto block = b.subspan(31, m);
  const auto nul = std::find(block.begin(), block.end(), 0);
  const std::size_t name_len = static_cast<std::size_t>(nul - block.begin());
  parse_font_info(info, block.subspan(0, name_len), nul == block.end() ? block.subspan(m) : block.subspan(name_len + 1));
  std::size_t at = 31 + m;
  for (std::uint32_t i = 1; i < count; ++i) {
    if (at + 4 > b.size()) break;
    const std::uint16_t code = u16(b, at);
    const std::size_t len = u16(b, at + 2);
    if (at + 4 + len > b.size()) break;
    add_shape(info, b, code, at + 4, at + 4 + len);
    at += 4 + len;
  }
  return {};
}

}  // namespace

std::expected<ShxFontInfo, ShxParseError> parse_font(std::span<const std::uint8_t> b) {
  if (b.size() > kMaxFileBytes) return std::unexpected(ShxParseError::TooLarge);
  if (b.size() < 24) return std::unexpected(ShxParseError::NotShx);
  ShxFontInfo info;
  std::expected<void, ShxParseError> read;
  if (starts_with(b, kShapes10) || starts_with(b, kShapes11)) {
    info.kind = ShxKind::Shapes;
    read = parse_shapes(info, b);
  } else if (b.size() == 24) {
    return std::unexpected(ShxParseError::NotShx);
  } else if (starts_with(b, kBigFont)) {
    info.kind = ShxKind::BigFont;
    read = parse_big_font(info, b);
  } else if (starts_with(b, kUniFont)) {
    info.kind = ShxKind::UniFont;
    read = parse_uni_font(info, b);
  } else {
    return std::unexpected(ShxParseError::NotShx);
  }
  if (!read) return std::unexpected(read.error());
  if (info.shapes.empty()) return std::unexpected(ShxParseError::NoShapes);
  if (!info.info_seen) info.width = info.above;
  return info;
}

std::expected<std::shared_ptr<const ShxFont>, ShxParseError> ShxFont::open(std::vector<std::uint8_t> bytes) {
  auto info = parse_font(bytes);
  if (!info) return std::unexpected(info.error());
  return std::make_shared<const ShxFont>(std::move(bytes), std::move(*info));
}

std::optional<std::span<const std::uint8_t>> ShxFont::shape_bytes(std::uint16_t code) const {
  const auto it = info_.shapes.find(code);
  if (code == 0 || it == info_.shapes.end()) return std::nullopt;
  const ShxShapeEntry& e = it->second;
  if (e.bytes_start > e.bytes_end || e.bytes_end > bytes_.size()) return std::nullopt;
  return std::span<const std::uint8_t>(bytes_).subspan(e.bytes_start, e.bytes_end - e.bytes_start);
}

std::optional<DecodedShapePtr> ShxFont::shape(std::uint16_t code, bool vertical) const {
  if (!has_shape(code)) return std::nullopt;
  const std::pair<std::uint16_t, bool> key{code, vertical && info_.dual_orientation};
  {
    std::shared_lock read(cache_lock_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  }
  std::optional<DecodedShapePtr> fresh;
  if (auto d = decode_shape(*this, code, key.second)) fresh = std::make_shared<const DecodedShape>(std::move(*d));
  std::uint64_t points = 0;
  if (fresh)
    for (const auto& l : (*fresh)->polylines) points += l.size();
  std::unique_lock write(cache_lock_);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (cache_.size() > kCacheEntries || cached_points_ + points > kCachePoints) {
    cache_.clear();
    cached_points_ = 0;
  }
  cache_.emplace(key, fresh);
  cached_points_ = cached_points_ > std::numeric_limits<std::uint64_t>::max() - points
                       ? std::numeric_limits<std::uint64_t>::max()
                       : cached_points_ + points;
  return fresh;
}

std::pair<bool, bool> ShxFont::hebrew_layout() const {
  std::call_once(hebrew_once_, [this] {
    if (info_.kind != ShxKind::Shapes) return;
    auto count = [this](std::uint16_t first, std::uint16_t last) {
      int n = 0;
      for (std::uint16_t c = first; c <= last; ++c) n += info_.shapes.contains(c) ? 1 : 0;
      return n;
    };
    hebrew_.first = count(224, 250) >= 20 && count(192, 223) < 16;
    hebrew_.second = count(128, 154) >= 20 && count(160, 175) < 8;
  });
  return hebrew_;
}

}  // namespace fonts::shx
