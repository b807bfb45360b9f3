#include "doc/handle.hpp"

#include <charconv>

#include "doc/text_util.hpp"

namespace doc {

std::optional<Handle> Handle::parse_hex(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char ch : text) {
    unsigned d;
    if (ch >= '0' && ch <= '9') {
      d = static_cast<unsigned>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      d = static_cast<unsigned>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      d = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (v >> 60) return std::nullopt;  // a fifth hex digit past 64 bits
    v = (v << 4) | d;
  }
  return Handle{v};
}

std::string Handle::to_hex() const {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  for (char* p = buf; p != r.ptr; ++p) {
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return std::string(buf, r.ptr);
}

std::string Handle::debug() const { return "Handle(" + std::to_string(value) + ")"; }

}  // namespace doc
