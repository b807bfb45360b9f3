#pragma once
// The drawing format versions shared by DWG and DXF, compared by their order.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvenna {

enum class CadVersion : std::uint8_t {
  Unknown = 0,
  AC1009 = 1,
  AC1012 = 2,
  AC1014 = 3,
  AC1015 = 4,
  AC1018 = 5,
  AC1021 = 6,
  AC1024 = 7,
  AC1027 = 8,
  AC1032 = 9,
};

// "UNKNOWN", "AC1009" ... "AC1032".
std::string_view version_name(CadVersion v);
// An exact code text ("AC1015"); other "AC" numbers fall to the nearest known version at or below
// them (AC1006 and older count as AC1009); none for anything else.
std::optional<CadVersion> parse_version(std::string_view text);

}  // namespace corvenna
