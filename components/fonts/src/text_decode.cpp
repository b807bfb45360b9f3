#include "fonts/text_layout.hpp"

#include <unicode/utf8.h>

namespace fonts {

namespace {

// The code point at text[i], advancing i; a byte that starts no valid sequence gives U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  std::int32_t at = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), c);
  i = static_cast<std::size_t>(at);
  return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

bool is_scalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<TextChar> decode_text(std::string_view text) {
  std::vector<TextChar> out;
  bool underline = false, overline = false;
  auto emit = [&](char32_t c) { out.push_back({c, underline, overline}); };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i).starts_with("%%") && i + 2 < text.size()) {
      const char c = text[i + 2];
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      switch (lower) {
        case '%': emit('%'); i += 3; continue;
        case 'c': emit(0x2300); i += 3; continue;
        case 'd': emit(0xB0); i += 3; continue;
        case 'p': emit(0xB1); i += 3; continue;
        case 'o': overline = !overline; i += 3; continue;
        case 'u': underline = !underline; i += 3; continue;
        default: break;
      }
      if (c >= '0' && c <= '9') {
        std::size_t k = i + 2;
        char32_t v = 0;
        for (; k < text.size() && k < i + 5 && text[k] >= '0' && text[k] <= '9'; ++k) v = v * 10 + (text[k] - '0');
        emit(is_scalar(v) ? v : U'?');
        i = k;
        continue;
      }
      // Not a code: the first '%' as typed, then go on from the second.
      emit('%');
      ++i;
      continue;
    }
    if (text[i] == '\\' && i + 7 <= text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') && text[i + 2] == '+') {
      char32_t v = 0;
      bool hex = true;
      for (std::size_t k = i + 3; k < i + 7; ++k) {
        const int d = hex_value(text[k]);
        hex = hex && d >= 0;
        v = v * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
      }
      if (hex && is_scalar(v)) {
        emit(v);
        i += 7;
        continue;
      }
    }
    emit(next_code_point(text, i));
  }
  return out;
}

}  // namespace fonts
