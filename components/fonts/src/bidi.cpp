#include "fonts/bidi.hpp"

#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace fonts::bidi {

namespace {

struct BidiDeleter {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiDeleter>;

// The text in UTF-16 and, per UTF-16 unit, the code point it belongs to.
struct Utf16 {
  icu::UnicodeString text;
  std::vector<std::size_t> char_of_unit;
};

Utf16 to_utf16(std::u32string_view cps) {
  Utf16 u;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i] <= 0x10FFFF && (cps[i] < 0xD800 || cps[i] > 0xDFFF) ? cps[i] : 0xFFFD;
    const int32_t before = u.text.length();
    u.text.append(static_cast<UChar32>(c));
    for (int32_t k = before; k < u.text.length(); ++k) u.char_of_unit.push_back(i);
  }
  return u;
}

BidiPtr analyse(const Utf16& u, std::uint8_t hint) {
  UErrorCode err = U_ZERO_ERROR;
  BidiPtr b(ubidi_openSized(u.text.length(), 0, &err));
  if (U_FAILURE(err)) return nullptr;
  const UBiDiLevel level = hint == kLeftToRight ? 0 : hint == kRightToLeft ? 1 : UBIDI_DEFAULT_LTR;
  ubidi_setPara(b.get(), u.text.getBuffer(), u.text.length(), level, nullptr, &err);
  if (U_FAILURE(err)) return nullptr;
  return b;
}

}  // namespace

std::uint8_t base_direction(std::u32string_view text) {
  unsigned depth = 0;
  for (char32_t c : text) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
      case U_FIRST_STRONG_ISOLATE:
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
        if (depth < ~0u) ++depth;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (depth > 0) --depth;
        break;
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return kLeftToRight;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return kRightToLeft;
        break;
      default: break;
    }
  }
  return kAutomatic;
}

std::vector<std::uint8_t> line_levels(std::u32string_view text, std::uint8_t hint) {
  std::vector<std::uint8_t> out(text.size(), 0);
  const Utf16 u = to_utf16(text);
  const BidiPtr b = analyse(u, hint);
  if (!b) return out;
  UErrorCode err = U_ZERO_ERROR;
  const UBiDiLevel* levels = ubidi_getLevels(b.get(), &err);
  if (U_FAILURE(err) || !levels) return out;
  for (int32_t k = 0; k < u.text.length(); ++k) out[u.char_of_unit[static_cast<std::size_t>(k)]] = levels[k];
  return out;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
  std::vector<UBiDiLevel> l(levels.begin(), levels.end());
  for (auto& v : l) v = v >= 127 ? 0 : v;
  std::vector<int32_t> map(l.size());
  std::vector<std::size_t> out;
  if (l.empty()) return out;
  ubidi_reorderVisual(l.data(), static_cast<int32_t>(l.size()), map.data());
  for (int32_t i : map) out.push_back(static_cast<std::size_t>(i));
  return out;
}

std::vector<VisualRun> visual_runs(std::u32string_view text, std::uint8_t hint) {
  std::vector<VisualRun> out;
  const Utf16 u = to_utf16(text);
  const BidiPtr b = analyse(u, hint);
  if (!b) return text.empty() ? out : std::vector<VisualRun>{{0, text.size(), false}};
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ubidi_countRuns(b.get(), &err);
  if (U_FAILURE(err)) return out;
  for (int32_t r = 0; r < n; ++r) {
    int32_t start = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(b.get(), r, &start, &length);
    if (length <= 0) continue;
    const std::size_t first = u.char_of_unit[static_cast<std::size_t>(start)];
    const std::size_t last = u.char_of_unit[static_cast<std::size_t>(start + length - 1)];
    out.push_back({first, last + 1, dir == UBIDI_RTL});
  }
  return out;
}

bool is_right_to_left(char32_t c) {
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_RIGHT_TO_LEFT_OVERRIDE: return true;
    default: return false;
  }
}

}  // namespace fonts::bidi
