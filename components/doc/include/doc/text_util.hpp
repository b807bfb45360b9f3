#pragma once
// Small text helpers the whole drawing model shares.
#include <string>
#include <string_view>

namespace doc {

// ASCII case-insensitive equality: names of layers, styles, blocks and layouts compare this way.
bool iequals(std::string_view a, std::string_view b);
std::string ascii_upper(std::string_view s);
std::string ascii_lower(std::string_view s);
// Trims Unicode white space (ASCII blanks and the common Unicode spaces in UTF-8) from both ends.
std::string_view trim(std::string_view s);
// Shortest decimal text that reads back to the same double, never with an exponent.
std::string format_real(double v);

}  // namespace doc
