#pragma once
// UTF-8 checks for text that comes from outside: file names, file contents, process arguments.
#include <string>
#include <string_view>

namespace engine {

bool valid_utf8(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace engine
