#include <cstdint>

#include "doc/text_util.hpp"
#include "engine/aliases.hpp"
#include "engine/cmdline.hpp"

namespace engine {

namespace {

// Decodes one UTF-8 code point; none on a malformed sequence.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + len > s.size()) return std::nullopt;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

char32_t greek_lower(char32_t c) {
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;
  switch (c) {
    case 0x0386: return 0x03AC;
    case 0x0388: return 0x03AD;
    case 0x0389: return 0x03AE;
    case 0x038A: return 0x03AF;
    case 0x038C: return 0x03CC;
    case 0x038E: return 0x03CD;
    case 0x038F: return 0x03CE;
    default: return c;
  }
}

// The Latin key under a lower-case Greek letter, or 0.
char latin_key(char32_t c) {
  switch (c) {
    case 0x03B1: case 0x03AC: return 'a';
    case 0x03B2: return 'b';
    case 0x03C8: return 'c';
    case 0x03B4: return 'd';
    case 0x03B5: case 0x03AD: return 'e';
    case 0x03C6: return 'f';
    case 0x03B3: return 'g';
    case 0x03B7: case 0x03AE: return 'h';
    case 0x03B9: case 0x03AF: case 0x03CA: case 0x0390: return 'i';
    case 0x03BE: return 'j';
    case 0x03BA: return 'k';
    case 0x03BB: return 'l';
    case 0x03BC: return 'm';
    case 0x03BD: return 'n';
    case 0x03BF: case 0x03CC: return 'o';
    case 0x03C0: return 'p';
    case 0x03C1: return 'r';
    case 0x03C3: return 's';
    case 0x03C4: return 't';
    case 0x03B8: return 'u';
    case 0x03C9: case 0x03CE: return 'v';
    case 0x03C2: return 'w';
    case 0x03C7: return 'x';
    case 0x03C5: case 0x03CD: case 0x03CB: case 0x03B0: return 'y';
    case 0x03B6: return 'z';
    default: return 0;
  }
}

bool is_greek_letter(char32_t c) { return c >= 0x0386 && c <= 0x03CE && c != 0x0387; }

}  // namespace

std::optional<std::string> greek_layout_to_latin(std::string_view text) {
  std::string out;
  bool mapped_greek = false;
  bool after_greek = false;  // the previous character was a Greek letter or a mark on one
  bool acute_used = false;
  bool diaeresis_used = false;
  std::size_t i = 0;
  while (i < text.size()) {
    auto cp = next_code_point(text, i);
    if (!cp) return std::nullopt;
    const char32_t c = *cp;
    if (c == 0x0301 || c == 0x0308) {
      bool& used = c == 0x0301 ? acute_used : diaeresis_used;
      if (!after_greek || used) return std::nullopt;
      used = true;
      continue;
    }
    after_greek = false;
    acute_used = diaeresis_used = false;
    if (c < 0x80) {
      char a = static_cast<char>(c);
      if (a == ';') a = 'q';
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      out += a;
      continue;
    }
    if (c == 0x037E) {
      out += 'q';
      continue;
    }
    const char32_t lower = greek_lower(c);
    const char key = latin_key(lower);
    if (!key) return std::nullopt;
    out += key;
    if (is_greek_letter(c)) {
      mapped_greek = true;
      after_greek = true;
    }
  }
  if (!mapped_greek) return std::nullopt;
  return out;
}

std::optional<std::string> greek_line_fallback(const Session&, std::string_view latin) {
  std::size_t k = 0;
  while (k < latin.size() && (latin[k] == '-' || latin[k] == '.' || latin[k] == '_')) ++k;
  const std::string rest = doc::ascii_lower(latin.substr(k));
  if (auto user = aliases::lookup_user_alias(rest)) return *user;
  // Comparing with the Greek-layout readings of LISP-defined command names joins with the interpreter.
  return std::nullopt;
}

std::string final_sigma_as_sigma(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find("\xCF\x82"); at != std::string::npos; at = out.find("\xCF\x82", at))
    out.replace(at, 2, "\xCF\x83");
  return out;
}

}  // namespace engine
