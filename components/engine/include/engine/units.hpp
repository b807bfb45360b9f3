#pragma once
// Lengths and angles as users read and type them, under the drawing's unit variables. Pure functions:
// callers pass the unit settings in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doc {
class HeaderVars;
}

namespace engine {

// What turns a typed angle into a world direction: AUNITS, ANGBASE (radians), the current UCS
// X-axis angle (radians) and ANGDIR.
struct AngleSettings {
  std::int64_t aunits = 0;
  double angbase = 0.0;
  double ucs_angle = 0.0;
  bool clockwise = false;
  friend bool operator==(const AngleSettings&, const AngleSettings&) = default;
};

namespace units {

// A read angle: `Plain` is measured in the caller's angle system, `Compass` is an absolute direction.
struct ParsedAngle {
  enum class Kind : std::uint8_t { Plain, Compass };
  Kind kind = Kind::Plain;
  double radians = 0.0;
  friend bool operator==(const ParsedAngle&, const ParsedAngle&) = default;
};

// The value with `decimals` decimals, rounded half away from zero on its 15-digit decimal form.
std::string format_fixed(double value, int decimals);
// A length in the LUNITS form: 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional.
std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec);
// Degrees (not negative) as degrees, minutes and seconds at a precision of 0..8.
std::string format_dms(double degrees, int precision);
// An angle in the AUNITS form: 0 degrees, 1 d/m/s, 2 grads, 3 radians, 4 surveyor's bearing.
std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec);

// A typed length: a number, feet and inches, or a fraction; finite values only.
std::optional<double> parse_distance(std::string_view text);
// Degrees, minutes and seconds ("45d30'15\"") as degrees.
std::optional<double> parse_dms(std::string_view text);
std::optional<ParsedAngle> parse_angle(std::string_view text, std::int64_t aunits);
// A typed angle as a world direction in radians; "<<" and "<<<" bypass ANGBASE and ANGDIR.
std::optional<double> parse_angle_input(const AngleSettings& settings, std::string_view text);
AngleSettings angle_settings_from_header(const doc::HeaderVars& header);

// The standard number reader: sign, digits, point, exponent, and the words inf, infinity and nan.
std::optional<double> read_number(std::string_view text);

}  // namespace units
}  // namespace engine
