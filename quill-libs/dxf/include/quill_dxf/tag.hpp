#pragma once
// One DXF group code with its typed value: the currency of every DXF reader and writer.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quill_dxf {

// The value kind and binary width of a group code.
enum class ValueKind : std::uint8_t { Text, Real, Int16, Int32, Int64, Flag, Binary };

ValueKind value_kind(std::int32_t code);

class DxfValue {
 public:
  struct Text {
    std::string value;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Real {
    double value = 0.0;
    friend bool operator==(const Real&, const Real&) = default;
  };
  struct Integer {
    std::int64_t value = 0;
    friend bool operator==(const Integer&, const Integer&) = default;
  };
  struct Flag {
    bool value = false;
    friend bool operator==(const Flag&, const Flag&) = default;
  };
  // The hexadecimal digits of the data, two per byte.
  struct Binary {
    std::string hex;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  using Kind = std::variant<Text, Real, Integer, Flag, Binary>;

  Kind v;

  DxfValue() = default;
  DxfValue(Text t) : v(std::move(t)) {}
  DxfValue(Real r) : v(r) {}
  DxfValue(Integer i) : v(i) {}
  DxfValue(Flag f) : v(f) {}
  DxfValue(Binary b) : v(std::move(b)) {}

  static DxfValue text(std::string s) { return Text{std::move(s)}; }
  static DxfValue real(double d) { return Real{d}; }
  static DxfValue integer(std::int64_t i) { return Integer{i}; }
  static DxfValue flag(bool b) { return Flag{b}; }
  static DxfValue binary(std::string hex) { return Binary{std::move(hex)}; }

  bool is_text() const { return std::holds_alternative<Text>(v); }
  bool is_binary() const { return std::holds_alternative<Binary>(v); }
  // The stored characters of a Text or Binary value without a copy; empty for the other kinds.
  std::string_view str() const;

  // The value as text: reals in the DXF real form, integers in decimal, flags "0"/"1", binary its digits.
  std::string to_text() const;
  // Never fails: 0 stands for a value that cannot be converted.
  std::int64_t as_int() const;
  // Never fails: 0.0 stands for a value that cannot be converted.
  double as_f64() const;

  friend bool operator==(const DxfValue&, const DxfValue&) = default;
};

struct DxfTag {
  std::int32_t code = 0;
  DxfValue value;

  static DxfTag text(std::int32_t c, std::string s) { return {c, DxfValue::text(std::move(s))}; }
  static DxfTag real(std::int32_t c, double d) { return {c, DxfValue::real(d)}; }
  static DxfTag integer(std::int32_t c, std::int64_t i) { return {c, DxfValue::integer(i)}; }
  static DxfTag flag(std::int32_t c, bool b) { return {c, DxfValue::flag(b)}; }
  static DxfTag binary(std::int32_t c, std::string hex) { return {c, DxfValue::binary(std::move(hex))}; }

  friend bool operator==(const DxfTag&, const DxfTag&) = default;
};

using DxfTags = std::vector<DxfTag>;

// The text form of a real in all DXF output: shortest round trip, positional for 1e-10 <= |x| < 1e16,
// otherwise "1.5E-11" style; non-finite values give "0.0".
std::string format_real(double x);
void format_real(double x, std::string& out);

// Text helpers of the codec.
// Equality ignoring ASCII letter case.
bool iequals_ascii(std::string_view a, std::string_view b);
// Removes Unicode White_Space at both ends (UTF-8).
std::string_view trim_ws(std::string_view s);
// Removes Unicode White_Space at the end (UTF-8).
std::string_view trim_end_ws(std::string_view s);
// An optional "+" or "-" and one or more decimal digits, nothing else; none when it does not fit 64 bits.
bool parse_int64(std::string_view s, std::int64_t& out);
// Optional sign, digits with an optional point, optional exponent; "inf"/"nan" read but are non-finite.
bool parse_real(std::string_view s, double& out);

}  // namespace quill_dxf
