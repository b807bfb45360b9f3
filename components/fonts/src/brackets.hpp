#pragma once
// Brackets exchanged when drawn in a right-to-left run.
#include <utility>

namespace fonts {

inline char32_t mirrored_bracket(char32_t c) {
  constexpr std::pair<char32_t, char32_t> kPairs[] = {{U'(', U')'}, {U'<', U'>'},      {U'[', U']'},     {U'{', U'}'},
                                                      {0xAB, 0xBB},  {0x2039, 0x203A}, {0x2264, 0x2265}};
  for (const auto& [a, b] : kPairs) {
    if (c == a) return b;
    if (c == b) return a;
  }
  return c;
}

}  // namespace fonts
