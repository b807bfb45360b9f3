#pragma once
// The drawing format versions a drawing can be saved in.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quill_dxf {

class DwgVersion {
 public:
  enum Value : std::uint8_t { AC1015, AC1018, AC1021, AC1024, AC1027, AC1032 };

  constexpr DwgVersion(Value v) : v_(v) {}
  constexpr Value value() const { return v_; }

  // A format name ("AC1015"...); other "AC" numbers fall to the supported version at or below them.
  static std::optional<DwgVersion> parse(std::string_view text);
  // What a user types: a label ("2018", "R2018") or an exact format name.
  static std::optional<DwgVersion> parse_label(std::string_view text);

  std::string_view name() const;
  // The four-character year label ("2000"... "2018"): how a version is shown.
  std::string_view label() const;

  friend constexpr bool operator==(DwgVersion a, DwgVersion b) { return a.v_ == b.v_; }
  friend constexpr auto operator<=>(DwgVersion a, DwgVersion b) { return a.v_ <=> b.v_; }

 private:
  Value v_;
};

}  // namespace quill_dxf
