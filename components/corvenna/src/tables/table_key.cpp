#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "corvenna/tables/symbol_table.hpp"

namespace corvenna {

std::string ascii_upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string table_key(std::string_view name) {
  bool ascii = true;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return ascii_upper(name);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8WithSub(nullptr, 0, &n16, name.data(), static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &err);
  err = U_ZERO_ERROR;
  std::vector<UChar> src(static_cast<std::size_t>(n16) + 1);
  u_strFromUTF8WithSub(src.data(), n16 + 1, &n16, name.data(), static_cast<int32_t>(name.size()), 0xFFFD, nullptr,
                       &err);
  if (U_FAILURE(err)) return std::string(name);
  // The full mapping can grow a text (ß to SS); three times is the most one character needs.
  std::vector<UChar> up(static_cast<std::size_t>(n16) * 3 + 1);
  err = U_ZERO_ERROR;
  int32_t nu = u_strToUpper(up.data(), static_cast<int32_t>(up.size()), src.data(), n16, "", &err);
  if (U_FAILURE(err)) return std::string(name);
  std::string out(static_cast<std::size_t>(nu) * 4, '\0');
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &n8, up.data(), nu, &err);
  if (U_FAILURE(err)) return std::string(name);
  out.resize(static_cast<std::size_t>(n8));
  return out;
}

bool key_matches(std::string_view key, std::string_view name) {
  std::string u = table_key(name);
  if (key == u) return true;
  return key.size() > u.size() && key.substr(0, u.size()) == u && key[u.size()] == '\0';
}

}  // namespace corvenna
