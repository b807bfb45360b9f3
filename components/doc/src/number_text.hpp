#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace doc {

// Trimmed text of an optional sign and decimal digits that fits in 64 bits.
std::optional<std::int64_t> parse_int_text(std::string_view text);
// Trimmed decimal real (sign, point, exponent, infinity and NaN words); overflow reads as infinity.
std::optional<double> parse_real_text(std::string_view text);

}  // namespace doc
