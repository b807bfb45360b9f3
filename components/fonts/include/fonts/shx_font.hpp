#pragma once
// SHX font files (shape fonts, big fonts, Unicode fonts) read into an index from shape code to the
// bytes of the shape, with the font information and a cache of decoded shapes. A font is shared by
// every text that uses it and read by several threads.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/shx_shape.hpp"

namespace fonts::shx {

enum class ShxParseError : std::uint8_t { NotShx, Truncated, TooLarge, NoShapes };

// Byte positions in the file: the shape's name and its program after the NUL.
struct ShxShapeEntry {
  std::size_t name_start = 0, name_end = 0;
  std::size_t bytes_start = 0, bytes_end = 0;
};

// What parsing a file finds; the bytes themselves are kept by the font.
struct ShxFontInfo {
  ShxKind kind = ShxKind::Shapes;
  std::string description;  // the font information's name, ISO 8859-1, at most 255 bytes
  std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges;  // big-font escape ranges (min, max)
  std::map<std::uint16_t, ShxShapeEntry> shapes;                // code 0 excluded
  double above = 0.0, below = 0.0, width = 0.0;
  bool info_seen = false;
  bool dual_orientation = false;
  std::uint8_t encoding = 0;  // Unicode fonts: 0 means code points
};

std::expected<ShxFontInfo, ShxParseError> parse_font(std::span<const std::uint8_t> bytes);

using DecodedShapePtr = std::shared_ptr<const DecodedShape>;

class ShxFont final : public ShapeSource {
 public:
  ShxFont(std::vector<std::uint8_t> bytes, ShxFontInfo info) : bytes_(std::move(bytes)), info_(std::move(info)) {}
  // The font of a file's bytes, or why it is refused.
  static std::expected<std::shared_ptr<const ShxFont>, ShxParseError> open(std::vector<std::uint8_t> bytes);

  const ShxFontInfo& info() const { return info_; }
  ShxKind kind() const override { return info_.kind; }
  bool dual_orientation() const override { return info_.dual_orientation; }
  double above() const override { return info_.above; }
  double width() const override { return info_.width; }
  std::optional<std::span<const std::uint8_t>> shape_bytes(std::uint16_t code) const override;
  bool has_shape(std::uint16_t code) const { return code != 0 && info_.shapes.contains(code); }
  // The decoded shape, cached per (code, vertical); none for an absent code or a failing program.
  std::optional<DecodedShapePtr> shape(std::uint16_t code, bool vertical) const;
  // Whether Hebrew letters sit at 224..250 and at 128..154 (shape fonts only).
  std::pair<bool, bool> hebrew_layout() const;

 private:
  std::vector<std::uint8_t> bytes_;
  ShxFontInfo info_;
  mutable std::shared_mutex cache_lock_;
  mutable std::map<std::pair<std::uint16_t, bool>, std::optional<DecodedShapePtr>> cache_;
  mutable std::uint64_t cached_points_ = 0;
  mutable std::once_flag hebrew_once_;
  mutable std::pair<bool, bool> hebrew_{false, false};
};

}  // namespace fonts::shx
