#pragma once
// DXF code pages: the $DWGCODEPAGE names, decoding of files and values, encoding of characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill_dxf {

struct CodePage {
  enum class Kind : std::uint8_t { Utf8, Standard, OemTable, Dos864, Johab };
  Kind kind = Kind::Utf8;
  std::string_view standard;  // Standard: the encoding's standard name ("windows-1252", "Shift_JIS"...)
  std::uint16_t oem = 0;      // OemTable: the DOS code page number (437, 850...)

  static CodePage utf8() { return {}; }
  static CodePage named(std::string_view standard_name) { return {Kind::Standard, standard_name, 0}; }
  static CodePage oem_table(std::uint16_t n) { return {Kind::OemTable, {}, n}; }
  static CodePage dos864() { return {Kind::Dos864, {}, 0}; }
  static CodePage johab() { return {Kind::Johab, {}, 0}; }

  // Big5, EUC-KR, Shift_JIS, GBK and Johab.
  bool is_multibyte() const;
  friend bool operator==(const CodePage&, const CodePage&) = default;
};

namespace codepage {

// A $DWGCODEPAGE name, normalised (trimmed, upper-cased, spaces and "-" as "_"); none when unknown.
std::optional<CodePage> for_name(std::string_view name);
// The code page a writer encodes in: none for "ascii", for UTF-8 names and for unknown names.
std::optional<CodePage> for_writing(std::string_view name);
// Never fails: undecodable bytes become U+FFFD. None or Utf8: UTF-8 when valid, else windows-1252.
std::string decode(std::string_view bytes, const std::optional<CodePage>& cp);
// The text of a whole ASCII DXF file (no byte-order mark), following its $DWGCODEPAGE; UTF-8 lines are kept.
std::string decode_document(std::string_view bytes);
// As decode_document, but none when the bytes can be used as they are (saves a copy of the file).
std::optional<std::string> decode_document_if_needed(std::string_view bytes);
// A header variable's value found by a line scan of undecoded bytes, before any parsing.
std::optional<std::string> header_value(std::string_view bytes, std::string_view name, char code);
// The bytes of one character (from U+0080) in a code page, or none when it cannot be held.
std::optional<std::string> encode_char(char32_t c, const CodePage& cp);
// One two-byte character of the code page a "\M+n" digit selects, or none.
std::optional<char32_t> decode_mbcs(char digit, std::uint8_t first, std::uint8_t second);
// One Johab (code page 1361) character, or none.
std::optional<char32_t> johab_pair(std::uint8_t lead, std::uint8_t trail);
// The trimmed name cut to 64 characters, with "…" when it was longer.
std::string unknown_name_label(std::string_view name);
// Logs the unknown-code-page warning.
void warn_unknown(std::string_view name);

}  // namespace codepage
}  // namespace quill_dxf
