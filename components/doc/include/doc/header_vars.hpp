#pragma once
// The drawing's header variables: named settings kept by upper-case name without leading "$".
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "geom/types.hpp"

namespace doc {

// One header value: an integer, a real, a text or a point, in that kind order.
struct HeaderValue {
  enum class Kind : std::uint8_t { Int, Real, Text, Point };
  std::variant<std::int64_t, double, std::string, geom::Vec3> data;

  HeaderValue() = default;
  HeaderValue(int v) : data(std::int64_t{v}) {}
  HeaderValue(std::int64_t v) : data(v) {}
  HeaderValue(double v) : data(v) {}
  HeaderValue(std::string v) : data(std::move(v)) {}
  HeaderValue(const char* v) : data(std::string(v)) {}
  HeaderValue(geom::Vec3 v) : data(v) {}

  Kind kind() const { return static_cast<Kind>(data.index()); }
  const std::int64_t* if_int() const { return std::get_if<std::int64_t>(&data); }
  const double* if_real() const { return std::get_if<double>(&data); }
  const std::string* if_text() const { return std::get_if<std::string>(&data); }
  const geom::Vec3* if_point() const { return std::get_if<geom::Vec3>(&data); }

  // Integer: itself; real: rounded half away from zero with saturation (none when not finite);
  // text: trimmed, optional sign and decimal digits only; point: none.
  std::optional<std::int64_t> as_int() const;
  // Integer converted; real as stored (NaN and infinities too); text trimmed and read as a real; point: none.
  std::optional<double> as_real() const;
  // Integer, number (null when not finite), string, or {"x","y","z"} for a point.
  nlohmann::json to_json() const;

  friend bool operator==(const HeaderValue&, const HeaderValue&) = default;
};

struct SavedView {
  geom::Vec2 center;
  double size = 0.0;
  friend bool operator==(const SavedView&, const SavedView&) = default;
};

class HeaderVars {
 public:
  using Map = std::map<std::string, HeaderValue>;

  // Removes every leading "$" and upper-cases the ASCII letters.
  static std::string normalize_name(std::string_view name);

  const HeaderValue* get(std::string_view name) const;
  void set(std::string_view name, HeaderValue value);
  void set_text(std::string_view name, std::string_view text);
  // Takes the name exactly as stored (not normalised).
  std::optional<HeaderValue> remove(std::string_view stored_name);

  std::int64_t int_or(std::string_view name, std::int64_t def) const;
  // Always finite when the default is.
  double real_or(std::string_view name, double def) const;
  // Only a text value counts; numbers are never turned into text.
  std::string text_or(std::string_view name, std::string_view def) const;
  // The saved view from VIEWCTR (a point) and VIEWSIZE (a number above 1e-9).
  std::optional<SavedView> view() const;

  // The 33 variables every new drawing has.
  static HeaderVars defaults();
  static HeaderVars new_drawing();
  static HeaderVars new_metric_drawing();
  static HeaderVars metric_defaults() { return new_metric_drawing(); }

  // Each value times the factor in fixed point with LUPREC decimals (0..8, 4 when unset).
  static std::vector<std::string> format_lengths(std::span<const double> values, double factor,
                                                 const HeaderVars& header);

  const Map& entries() const { return vars_; }
  Map::const_iterator begin() const { return vars_.begin(); }
  Map::const_iterator end() const { return vars_.end(); }
  std::size_t size() const { return vars_.size(); }
  bool empty() const { return vars_.empty(); }

  friend bool operator==(const HeaderVars&, const HeaderVars&) = default;

 private:
  Map vars_;
};

// Fixed-point text of v with `decimals` digits, rounded from its exact binary value (ties to even).
std::string format_fixed(double v, int decimals);

}  // namespace doc
