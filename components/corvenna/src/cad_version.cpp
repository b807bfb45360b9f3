#include "corvenna/cad_version.hpp"

#include <array>
#include <charconv>

namespace corvenna {

namespace {
constexpr std::array<std::string_view, 10> kNames = {"UNKNOWN", "AC1009", "AC1012", "AC1014", "AC1015",
                                                     "AC1018",  "AC1021", "AC1024", "AC1027", "AC1032"};
constexpr std::array<int, 10> kNumbers = {0, 1009, 1012, 1014, 1015, 1018, 1021, 1024, 1027, 1032};
}  // namespace

std::string_view version_name(CadVersion v) {
  auto i = static_cast<std::size_t>(v);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<CadVersion> parse_version(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text.size() != 6 || (text[0] != 'A' && text[0] != 'a') || (text[1] != 'C' && text[1] != 'c')) return std::nullopt;
  int n = 0;
  auto [p, ec] = std::from_chars(text.data() + 2, text.data() + 6, n);
  if (ec != std::errc{} || p != text.data() + 6) return std::nullopt;
  if (n < 1000) return std::nullopt;
  if (n <= 1009) return CadVersion::AC1009;
  for (std::size_t i = kNumbers.size() - 1; i > 0; --i)
    if (n >= kNumbers[i]) return static_cast<CadVersion>(i);
  return std::nullopt;
}

}  // namespace corvenna
