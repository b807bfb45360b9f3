#pragma once
// Small UTF-8 helpers of the codec.
#include <cstddef>
#include <string>
#include <string_view>

namespace quill_dxf::utf8 {

bool valid(std::string_view s);
// True when every byte is below 0x80.
bool is_ascii(std::string_view s);
void append(std::string& out, char32_t c);
// Decodes the character at s[i] (valid UTF-8 assumed; a bad byte yields U+FFFD and length 1).
char32_t next(std::string_view s, std::size_t& i);
// Valid UTF-8 with its control characters (U+0000 to U+001F, U+007F to U+009F) written as "\t",
// "\n", "\r" or "\u{hex}", so that text from a file cannot steer a terminal showing a log line.
std::string escape_controls(std::string_view s);

}  // namespace quill_dxf::utf8
