#pragma once
#include <string>
#include <string_view>

namespace doc {

// Full Unicode lower-casing (root locale) of UTF-8 text.
std::string unicode_lower(std::string_view s);

}  // namespace doc
