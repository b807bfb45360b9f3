#include "quill_dxf/escapes.hpp"

#include <fmt/format.h>

#include "quill_dxf/utf8.hpp"

namespace quill_dxf::escapes {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at s[i..i+4), or -1.
long hex4(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  long v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    int d = hex_digit(s[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void append_u_escapes(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    out += fmt::format("\\U+{:04X}\\U+{:04X}", 0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += fmt::format("\\U+{:04X}", static_cast<unsigned>(c));
  }
}

bool plus_escape_follows(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && (s[i] == 'U' || s[i] == 'M') && s[i + 1] == '+';
}

}  // namespace

bool has_escape(std::string_view text) {
  return text.find('\\') != std::string_view::npos &&
         (text.find("\\U+") != std::string_view::npos || text.find("\\M+") != std::string_view::npos);
}

std::string decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bs = s.find('\\', i);
    if (bs == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, bs - i));
    i = bs;
    if (s.substr(i, 3) == "\\M+" && i + 8 <= s.size()) {
      long v = hex4(s, i + 4);
      if (v >= 0) {
        if (auto c = codepage::decode_mbcs(s[i + 3], static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v & 0xFF))) {
          utf8::append(out, *c);
          i += 8;
          continue;
        }
      }
    }
    if (s.substr(i, 3) == "\\U+") {
      long v = hex4(s, i + 3);
      if (v >= 0 && (v < 0xD800 || v > 0xDFFF)) {
        utf8::append(out, static_cast<char32_t>(v));
        i += 7;
        continue;
      }
      if (v >= 0xD800 && v <= 0xDBFF && s.substr(i + 7, 3) == "\\U+") {
        long w = hex4(s, i + 10);
        if (w >= 0xDC00 && w <= 0xDFFF) {
          utf8::append(out, static_cast<char32_t>(0x10000 + (v - 0xD800) * 0x400 + (w - 0xDC00)));
          i += 14;
          continue;
        }
      }
    }
    out += '\\';
    ++i;
  }
  return out;
}

bool stored_as_is(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u == '\n' || u == '\r' || u == '\\' || u == '%' || u == 0) return false;
  }
  return true;
}

std::string encode_text(std::string_view s, const TextMode& mode) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t c = utf8::next(s, i);
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    if (c == '\\' && plus_escape_follows(s, i)) {
      out += "\\U+005C";
      continue;
    }
    switch (mode.kind) {
      case TextMode::Kind::Utf8: out.append(s.substr(start, i - start)); break;
      case TextMode::Kind::Ascii:
        if (c < 0x80) out += static_cast<char>(c);
        else append_u_escapes(out, c);
        break;
      case TextMode::Kind::CodePage: {
        if (mode.page.kind == CodePage::Kind::Dos864 && c == '%') {
          out += "\\U+0025";
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (auto bytes = codepage::encode_char(c, mode.page)) {
          // A trailing 0x5C byte before "U+"/"M+" would read back as the start of an escape.
          if (bytes->size() >= 2 && bytes->back() == '\\' && plus_escape_follows(s, i)) append_u_escapes(out, c);
          else out += *bytes;
        } else {
          append_u_escapes(out, c);
        }
        break;
      }
    }
  }
  return out;
}

}  // namespace quill_dxf::escapes
