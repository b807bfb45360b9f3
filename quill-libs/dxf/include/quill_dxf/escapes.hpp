#pragma once
// "\U+XXXX" and "\M+nXXXX" escapes in DXF text values.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quill_dxf/codepage.hpp"

namespace quill_dxf {

// How a writer puts the characters of a text value.
struct TextMode {
  enum class Kind : std::uint8_t { Utf8, Ascii, CodePage };
  Kind kind = Kind::Utf8;
  quill_dxf::CodePage page;  // for Kind::CodePage

  static TextMode utf8() { return {}; }
  static TextMode ascii() { return {Kind::Ascii, {}}; }
  static TextMode code_page(const quill_dxf::CodePage& cp) { return {Kind::CodePage, cp}; }
};

namespace escapes {

// The text with its escapes replaced by the characters they stand for.
std::string decode(std::string_view text);
// Whether the text holds a "\U+" or "\M+" escape: one search for a backslash first, since most texts
// have none.
bool has_escape(std::string_view text);
// The bytes of one value line: line breaks as spaces, characters the mode cannot hold as escapes.
std::string encode_text(std::string_view text, const TextMode& mode);
// True for plain ASCII that every text mode stores byte for byte (no line break, backslash, "%" or
// NUL): most values, which then skip the encoder.
bool stored_as_is(std::string_view text);

}  // namespace escapes
}  // namespace quill_dxf
