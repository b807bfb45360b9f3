// Keyed changes to a dimension style: loose values from the command line, the header and
// per-dimension overrides are coerced to each field's type and range-checked one key at a time.
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "number_text.hpp"

namespace doc {

namespace {

using nlohmann::json;

bool is_lineweight_key(std::string_view k) { return k == "dimLineweight" || k == "extLineweight"; }

std::string number_text(const json& v) {
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return format_real(v.get<double>());
}

json coerce(std::string_view key, const json& old, const json& given) {
  if (old.is_boolean()) {
    if (given.is_number()) return given.get<double>() != 0.0;
    if (given.is_string()) {
      const std::string s = ascii_lower(given.get_ref<const std::string&>());
      return s == "1" || s == "on" || s == "yes" || s == "true";
    }
    return given;
  }
  if (old.is_number()) {
    if (given.is_boolean()) return given.get<bool>() ? 1 : 0;
    if (given.is_string()) {
      const std::string& s = given.get_ref<const std::string&>();
      if (auto d = parse_real_text(s)) {
        if (!std::isfinite(*d)) return nullptr;
        return *d;
      }
      if (is_lineweight_key(key)) {
        const std::string w = ascii_lower(trim(s));
        if (w == "bylayer") return -1;
        if (w == "byblock") return -2;
        if (w == "default") return -3;
      }
      return given;
    }
    return given;
  }
  if (old.is_string()) {
    if (given.is_number()) return number_text(given);
    return given;
  }
  if (old.is_object()) {
    if (given.is_number_integer()) {
      const bool fits = given.is_number_unsigned() ? given.get<std::uint64_t>() <= 32767
                                                   : given.get<std::int64_t>() >= -32768 &&
                                                         given.get<std::int64_t>() <= 32767;
      if (!fits) return given;
      const std::int64_t n = given.get<std::int64_t>();
      if (n == 0) return color_to_json(Color::by_block());
      if (n >= 1 && n <= 255) return color_to_json(Color::from_index(static_cast<std::uint8_t>(n)));
      return color_to_json(Color::by_layer());
    }
    if (given.is_string()) {
      if (auto c = parse_color(given.get_ref<const std::string&>())) return color_to_json(*c);
    }
    return given;
  }
  return given;
}

// True when the number is outside the field's range.
bool out_of_range(std::string_view k, double x) {
  if (k == "scale" || k == "arrowSize" || k == "tickSize" || k == "fixedExtLength") return x < 0;
  if (k == "textHeight" || k == "tolScale") return x <= 0;
  if (k == "decimals" || k == "tolDecimals" || k == "altDecimals") return x < 0 || x > 8;
  if (k == "fit" || k == "angularZeroSuppression") return x > 3;
  if (k == "tolJust" || k == "textMove" || k == "textFill" || k == "arcSymbol") return x > 2;
  if (k == "jogAngle") return x < 5 || x > 90;
  if (is_lineweight_key(k)) return x < -3 || x > 211;
  return false;
}

bool is_nonneg_integer(const json& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

}  // namespace

std::vector<std::string> DimStyle::apply_json(const json& patch) {
  std::vector<std::string> refused;
  if (!patch.is_object()) return refused;
  json w = dim_style_to_json(*this);

  std::map<std::string, std::string, std::less<>> winner;  // field key -> patch key
  for (const auto& [key, value] : patch.items()) {
    auto k = dimstyle::field_key(key);
    if (k && *k != "name") winner[std::string(*k)] = key;
  }

  for (const auto& [key, value] : patch.items()) {
    auto k = dimstyle::field_key(key);
    if (!k || *k == "name") {
      refused.push_back(key);
      continue;
    }
    if (winner[std::string(*k)] != key) continue;
    const std::string fk(*k);
    const json old = w[fk];
    json v = coerce(fk, old, value);

    if (old.is_number() && v.is_number()) {
      if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        refused.push_back(key);
        continue;
      }
      if (is_lineweight_key(fk)) {
        if (v.is_number_float()) {
          const double r = std::round(v.get<double>());
          if (std::fabs(r) > 1e15) {
            refused.push_back(key);
            continue;
          }
          v = static_cast<std::int64_t>(r);
        }
      } else if (is_nonneg_integer(old) && (v.is_number_float() || !is_nonneg_integer(v))) {
        const double x = v.get<double>();
        const double lower = fk == "angularDecimals" ? -1.0 : 0.0;
        const double r = std::round(x);
        if (!(x >= lower) || !(r <= 255)) {
          refused.push_back(key);
          continue;
        }
        v = static_cast<std::int64_t>(r < 0 ? 0 : r);
      }
    }
    if (v.is_number() && out_of_range(fk, v.get<double>())) {
      refused.push_back(key);
      continue;
    }
    w[fk] = v;
    auto read = dim_style_from_json(w);
    if (read) {
      *this = std::move(*read);
    } else {
      refused.push_back(key);
      w[fk] = old;
    }
  }
  return refused;
}

DimStyle DimStyle::with_overrides(const json& overrides) const {
  DimStyle copy = *this;
  if (overrides.is_object() && !overrides.empty()) copy.apply_json(overrides);
  return copy;
}

DimStyle DimStyle::with_overrides(const std::map<std::string, json>& overrides) const {
  if (overrides.empty()) return *this;
  json obj = json::object();
  for (const auto& [k, v] : overrides) obj[k] = v;
  return with_overrides(obj);
}

}  // namespace doc
