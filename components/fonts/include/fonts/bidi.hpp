#pragma once
// Visual order of one line of text treated as one paragraph, by the Unicode Bidirectional
// Algorithm (ICU's implementation). Character indexes count code points.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fonts::bidi {

// Paragraph direction hints.
inline constexpr std::uint8_t kLeftToRight = 0, kRightToLeft = 1, kAutomatic = 2;

struct VisualRun {
  std::size_t first = 0;
  std::size_t end = 0;  // exclusive
  bool right_to_left = false;
  friend bool operator==(const VisualRun&, const VisualRun&) = default;
};

// 0 or 1 from the first strong character outside isolates; 2 when there is none.
std::uint8_t base_direction(std::u32string_view text);
// The resolved level of each character of the line (odd: right to left).
std::vector<std::uint8_t> line_levels(std::u32string_view text, std::uint8_t hint);
// For each visual position, the logical index shown there (levels of 127 or more read as 0).
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);
// The line's runs in visual order; empty runs are dropped.
std::vector<VisualRun> visual_runs(std::u32string_view text, std::uint8_t hint);
// Whether the character is of class R, AL, RLE, RLI or RLO (text that needs right-to-left layout).
bool is_right_to_left(char32_t c);

}  // namespace fonts::bidi
