#include "quill_dxf/version.hpp"

#include <array>

#include "quill_dxf/tag.hpp"

namespace quill_dxf {

namespace {

// The six names, then the six labels.
constexpr std::array<std::string_view, 12> kTable{"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032",
                                                  "2000",   "2004",   "2007",   "2010",   "2013",   "2018"};


std::optional<DwgVersion> by_name(std::string_view t) {
  for (std::size_t i = 0; i < 6; ++i)
    if (iequals_ascii(t, kTable[i])) return DwgVersion(static_cast<DwgVersion::Value>(i));
  return std::nullopt;
}

}  // namespace

std::optional<DwgVersion> DwgVersion::parse(std::string_view text) {
  std::string_view t = trim_ws(text);
  if (t.size() == 6)
    if (auto v = by_name(t)) return v;
  if (t.size() < 3 || !iequals_ascii(t.substr(0, 2), "AC")) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n >= 4294967296ULL) return std::nullopt;
  }
  if (n < 1018) return AC1015;
  if (n < 1021) return AC1018;
  if (n < 1024) return AC1021;
  if (n < 1027) return AC1024;
  if (n < 1032) return AC1027;
  return AC1032;
}

std::optional<DwgVersion> DwgVersion::parse_label(std::string_view text) {
  std::string_view t = trim_ws(text);
  if (t.empty()) return std::nullopt;
  if (t.size() == 6) return by_name(t);
  if (t[0] == 'R' || t[0] == 'r') t.remove_prefix(1);
  if (t.size() != 4) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i)
    if (t == kTable[6 + i]) return DwgVersion(static_cast<Value>(i));
  return std::nullopt;
}

std::string_view DwgVersion::name() const { return kTable[v_]; }
std::string_view DwgVersion::label() const { return kTable[6 + v_]; }

}  // namespace quill_dxf
