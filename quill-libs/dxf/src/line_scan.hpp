#pragma once
// Line splitting shared by the ASCII scanner and the tag counter.
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quill_dxf::detail {

// Position of the first CR or LF in [p, end).
inline const char* find_eol(const char* p, const char* end) {
#ifdef __SSE2__
  // Sixteen bytes at a time: most value lines end within the first block.
  const __m128i lf16 = _mm_set1_epi8('\n'), cr16 = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, lf16), _mm_cmpeq_epi8(w, cr16))));
    if (hit) return p + __builtin_ctz(hit);
    p += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  constexpr std::uint64_t lf = ones * '\n', cr = ones * '\r';
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t a = w ^ lf, b = w ^ cr;
    std::uint64_t hit = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
    if (hit) return p + (__builtin_ctzll(hit) >> 3);
    p += 8;
  }
  while (p != end && *p != '\n' && *p != '\r') ++p;
  return p;
}

// The position after the line ending at `q` (CR LF, CR or LF); `end` stays `end`.
inline const char* skip_eol(const char* q, const char* end) {
  if (q == end) return q;
  const char* r = q + 1;
  if (r == end) return r;
  // Without a branch on the ending's kind: files mix them, and a wrong guess costs more than the add.
  return r + static_cast<int>((*q == '\r') & (*r == '\n'));
}

// Next line of `rest` (without its ending), advancing `rest`; false at the end.
inline bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const char* p = rest.data();
  const char* end = p + rest.size();
  const char* q = find_eol(p, end);
  line = std::string_view(p, static_cast<std::size_t>(q - p));
  rest.remove_prefix(static_cast<std::size_t>(skip_eol(q, end) - p));
  return true;
}

// A code line of the form writers produce, "  0", " 10" or "100" followed by a line ending: parsed from
// the four bytes at `p` without a branch per byte. False for any other form.
inline bool three_column_code(const char* p, std::int32_t& code) {
  const auto b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]),
             b2 = static_cast<unsigned char>(p[2]), b3 = static_cast<unsigned char>(p[3]);
  const unsigned d0 = b0 - '0', d1 = b1 - '0', d2 = b2 - '0';
  const bool ok = d2 < 10 && (b3 == '\r' || b3 == '\n') &&
                  ((d1 < 10 && (d0 < 10 || b0 == ' ')) || (b1 == ' ' && b0 == ' '));
  if (!ok) return false;
  code = static_cast<std::int32_t>((d0 < 10 ? d0 * 100 : 0) + (d1 < 10 ? d1 * 10 : 0) + d2);
  return true;
}

}  // namespace quill_dxf::detail
