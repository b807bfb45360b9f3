#pragma once
// Base64 with the standard alphabet and "=" padding.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string b64_encode(std::string_view bytes);
// None when the text is not valid padded Base64 (white space is not allowed).
std::optional<std::string> b64_decode(std::string_view text);

}  // namespace engine
