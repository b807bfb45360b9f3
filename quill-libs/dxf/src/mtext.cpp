// The MTEXT inline-code kit: tokens, parameters, stacked text and Unicode escapes.
#include "quill_dxf/mtext.hpp"

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/utf8.hpp"

namespace quill_dxf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_any(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

std::optional<unsigned> hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  unsigned v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// The code unit of a complete "\U+XXXX" at `at`, or none.
std::optional<unsigned> unicode_unit(std::string_view s, std::size_t at) {
  if (s.substr(at, 3) != "\\U+") return std::nullopt;
  return hex4(s, at + 3);
}

}  // namespace

std::optional<MTextToken> MTextTokenizer::next_token() {
  if (done_ || pos_ >= text_.size()) return std::nullopt;
  char32_t c = utf8::next(text_, pos_);
  if (c == '{') return MTextToken{MTextTokenKind::GroupOpen, c, {}};
  if (c == '}') return MTextToken{MTextTokenKind::GroupClose, c, {}};
  if (c != '\\') return MTextToken{MTextTokenKind::Char, c, {}};
  if (pos_ >= text_.size()) {
    done_ = true;
    return std::nullopt;
  }
  char32_t code = utf8::next(text_, pos_);
  if (is_any(code, U"KLNOPklo\\{}~")) return MTextToken{MTextTokenKind::Code, code, {}};
  if (is_any(code, U"ACFHQTWcfp")) return MTextToken{MTextTokenKind::ParamCode, code, read_mtext_param(*this, false)};
  if (code == 'S') return MTextToken{MTextTokenKind::Stack, code, read_mtext_param(*this, stack_escapes_)};
  return MTextToken{MTextTokenKind::OtherCode, code, {}};
}

std::string_view read_mtext_param(MTextTokenizer& t, bool escapes) {
  std::string_view s = t.text();
  std::size_t& pos = t.position();
  std::size_t start = pos;
  while (pos < s.size()) {
    std::size_t at = pos;
    char32_t c = utf8::next(s, pos);
    if (c == ';') return s.substr(start, at - start);
    if (escapes && c == '\\' && pos < s.size()) utf8::next(s, pos);
  }
  return s.substr(start);
}

StackedText split_stack(std::string_view param) {
  StackedText out;
  std::size_t i = 0;
  while (i < param.size()) {
    char32_t c = utf8::next(param, i);
    if (c == '\\') {
      if (i >= param.size()) break;
      char32_t lit = utf8::next(param, i);
      utf8::append(out.separator ? out.lower : out.upper, lit);
    } else if (out.separator) {
      utf8::append(out.lower, c);
    } else if (c == '^' || c == '/' || c == '#') {
      out.separator = c;
    } else {
      utf8::append(out.upper, c);
    }
  }
  return out;
}

void push_mtext_escaped(std::string& out, char32_t c) {
  if (c == '\\' || c == '{' || c == '}') out += '\\';
  utf8::append(out, c);
}

std::string decode_mtext_unicode(std::string_view s) {
  if (s.find("\\U+") == std::string_view::npos && s.find("\\M+") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\') {
      std::size_t start = i;
      utf8::next(s, i);
      out.append(s.substr(start, i - start));
      continue;
    }
    if (auto unit = unicode_unit(s, i)) {
      char32_t c = *unit;
      i += 7;
      if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        auto low = unicode_unit(s, i);
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
          c = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
          i += 7;
        } else {
          c = kReplacement;
        }
      } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
        c = kReplacement;
      }
      push_mtext_escaped(out, c);
      continue;
    }
    if (s.substr(i, 3) == "\\M+" && i + 8 <= s.size() && s[i + 3] >= '0' && s[i + 3] <= '9') {
      if (auto pair = hex4(s, i + 4)) {
        auto c = codepage::decode_mbcs(s[i + 3], static_cast<std::uint8_t>(*pair >> 8), static_cast<std::uint8_t>(*pair & 0xFF));
        push_mtext_escaped(out, c.value_or(kReplacement));
        i += 8;
        continue;
      }
    }
    // Any other backslash is copied with the character after it, so that character never starts an escape.
    std::size_t start = i++;
    if (i < s.size()) utf8::next(s, i);
    out.append(s.substr(start, i - start));
  }
  return out;
}

}  // namespace quill_dxf
