#pragma once
// Rules shared by the FITS reader and writer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace image_codecs::fits {

// Structural keys that metadata never carries; "NAXIS" followed by digits counts too.
inline bool is_structural_key(std::string_view k) {
  static constexpr std::string_view kKeys[] = {"END", "NAXIS", "BZERO", "BLANK", "SIMPLE", "BITPIX", "EXTEND", "BSCALE", "PCOUNT",
                                               "GCOUNT", "ZIMAGE", "DATASUM", "DATAMIN", "DATAMAX", "XTENSION", "ROWORDER", "CHECKSUM"};
  if (std::find(std::begin(kKeys), std::end(kKeys), k) != std::end(kKeys)) return true;
  return k.size() > 5 && k.starts_with("NAXIS") && std::all_of(k.begin() + 5, k.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A real number in FITS notation: a "D" exponent reads as "E"; only finite values count.
inline std::optional<double> parse_real(std::string_view token) {
  std::string t(token);
  for (auto& c : t)
    if (c == 'D' || c == 'd') c = 'E';
  std::string_view s = t;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace image_codecs::fits
