#include "quill_dxf/write.hpp"

#include <charconv>
#include <span>

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/utf8.hpp"
#include "stretch_write.hpp"

namespace quill_dxf {

namespace {

void code_line(std::int32_t code, std::string& out) {
  if (code >= 0 && code < 1000) {
    // Nearly every code: three right-aligned columns and the line ending in one append.
    const auto c = static_cast<unsigned>(code);
    char line[5] = {' ', ' ', static_cast<char>('0' + c % 10), '\r', '\n'};
    if (c >= 10) line[1] = static_cast<char>('0' + c / 10 % 10);
    if (c >= 100) line[0] = static_cast<char>('0' + c / 100);
    out.append(line, 5);
    return;
  }
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, code);
  auto n = static_cast<std::size_t>(r.ptr - buf);
  if (n < 3) out.append(3 - n, ' ');
  out.append(buf, n);
  out += "\r\n";
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr std::size_t kBinaryDigitsPerLine = 254;

// The lines of a stretch of tags, appended to `out`.
void append_lines(std::span<const DxfTag> tags, const TextMode& mode, std::string& out) {
  char buf[32];
  for (const DxfTag& t : tags) {
    code_line(t.code, out);
    switch (t.value.v.index()) {
      case 0: {
        const std::string& text = std::get<DxfValue::Text>(t.value.v).value;
        if (escapes::stored_as_is(text)) out += text;
        else out += escapes::encode_text(text, mode);
        break;
      }
      case 1: format_real(std::get<DxfValue::Real>(t.value.v).value, out); break;
      case 2: {
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<DxfValue::Integer>(t.value.v).value);
        out.append(buf, static_cast<std::size_t>(r.ptr - buf));
        break;
      }
      case 3: out += std::get<DxfValue::Flag>(t.value.v).value ? '1' : '0'; break;
      default: {
        std::string hex;
        for (char c : std::get<DxfValue::Binary>(t.value.v).hex)
          if (is_hex(c)) hex += c;
        if (hex.size() % 2) hex += '0';
        for (std::size_t i = 0; i < hex.size(); i += kBinaryDigitsPerLine) {
          if (i > 0) {
            out += "\r\n";
            code_line(t.code, out);
          }
          out.append(hex, i, kBinaryDigitsPerLine);
        }
        break;
      }
    }
    out += "\r\n";
  }
}

}  // namespace

std::string write_lines(const DxfTags& tags, const TextMode& mode) {
  return detail::write_in_stretches(tags, {}, 16,
                                    [&](std::span<const DxfTag> run, std::string& out) { append_lines(run, mode, out); });
}

std::string write_text(const DxfTags& tags, bool utf8) {
  return write_lines(tags, utf8 ? TextMode::utf8() : TextMode::ascii());
}

std::string write_text_in_code_page(const DxfTags& tags, std::string_view name) {
  std::optional<CodePage> cp = codepage::for_writing(name);
  std::string bytes = write_lines(tags, cp ? TextMode::code_page(*cp) : TextMode::ascii());
  if (utf8::is_ascii(bytes) || !utf8::valid(bytes)) return bytes;
  return write_lines(tags, TextMode::ascii());
}

}  // namespace quill_dxf
