#pragma once
// Character codes that DXF stores as integers (decimal separators and the like).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace io {

// The one-character UTF-8 text of a code that is a Unicode scalar value and not a control
// character (below 32 or from 127 to 159); none otherwise.
std::optional<std::string> char_text(std::int64_t code);

// The first code point of a UTF-8 text; 0 for the empty text.
std::uint32_t first_code_point(std::string_view s);

}  // namespace io
