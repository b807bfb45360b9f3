#include "doc/header_vars.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "json_msg.hpp"
#include "number_text.hpp"

namespace doc {

std::optional<std::int64_t> parse_int_text(std::string_view text) {
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Decimal real with optional sign, point and exponent, or the words for infinity and NaN in any case.
std::optional<double> parse_real_text(std::string_view text) {
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow reads as an infinity, underflow as zero, the way a decimal reader rounds.
    bool neg = s.front() == '-';
    auto e = s.find_first_of("eE");
    bool big = e == std::string_view::npos || s.substr(e + 1).find('-') == std::string_view::npos;
    if (r.ptr != s.data() + s.size()) return std::nullopt;
    v = big ? std::numeric_limits<double>::infinity() : 0.0;
    return neg ? -v : v;
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> HeaderValue::as_int() const {
  switch (kind()) {
    case Kind::Int: return *if_int();
    case Kind::Real: {
      double r = *if_real();
      if (!std::isfinite(r)) return std::nullopt;
      r = std::round(r);  // halves away from zero
      if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(r);
    }
    case Kind::Text: return parse_int_text(*if_text());
    case Kind::Point: break;
  }
  return std::nullopt;
}

std::optional<double> HeaderValue::as_real() const {
  switch (kind()) {
    case Kind::Int: return static_cast<double>(*if_int());
    case Kind::Real: return *if_real();
    case Kind::Text: return parse_real_text(*if_text());
    case Kind::Point: break;
  }
  return std::nullopt;
}

nlohmann::json HeaderValue::to_json() const {
  switch (kind()) {
    case Kind::Int: return *if_int();
    case Kind::Real: return json_msg::real_or_null(*if_real());
    case Kind::Text: return *if_text();
    case Kind::Point: break;
  }
  const auto& p = *if_point();
  // x, y, z sort in that order, so the written object keeps them so.
  nlohmann::json j = nlohmann::json::object();
  j["x"] = json_msg::real_or_null(p.x);
  j["y"] = json_msg::real_or_null(p.y);
  j["z"] = json_msg::real_or_null(p.z);
  return j;
}

std::string HeaderVars::normalize_name(std::string_view name) {
  while (!name.empty() && name.front() == '$') name.remove_prefix(1);
  return ascii_upper(name);
}

const HeaderValue* HeaderVars::get(std::string_view name) const {
  auto it = vars_.find(normalize_name(name));
  return it == vars_.end() ? nullptr : &it->second;
}

void HeaderVars::set(std::string_view name, HeaderValue value) { vars_[normalize_name(name)] = std::move(value); }

void HeaderVars::set_text(std::string_view name, std::string_view text) { set(name, HeaderValue(std::string(text))); }

std::optional<HeaderValue> HeaderVars::remove(std::string_view stored_name) {
  auto it = vars_.find(std::string(stored_name));
  if (it == vars_.end()) return std::nullopt;
  HeaderValue v = std::move(it->second);
  vars_.erase(it);
  return v;
}

std::int64_t HeaderVars::int_or(std::string_view name, std::int64_t def) const {
  const HeaderValue* v = get(name);
  if (!v) return def;
  return v->as_int().value_or(def);
}

double HeaderVars::real_or(std::string_view name, double def) const {
  const HeaderValue* v = get(name);
  if (!v) return def;
  auto r = v->as_real();
  if (!r || !std::isfinite(*r)) return def;
  return *r;
}

std::string HeaderVars::text_or(std::string_view name, std::string_view def) const {
  const HeaderValue* v = get(name);
  if (v && v->if_text()) return *v->if_text();
  return std::string(def);
}

std::optional<SavedView> HeaderVars::view() const {
  const HeaderValue* ctr = get("VIEWCTR");
  const HeaderValue* size = get("VIEWSIZE");
  if (!ctr || !ctr->if_point() || !size) return std::nullopt;
  auto s = size->as_real();
  if (!s) return std::nullopt;
  const geom::Vec3 c = *ctr->if_point();
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(*s) || !(*s > 1e-9)) return std::nullopt;
  return SavedView{{c.x, c.y}, *s};
}

HeaderVars HeaderVars::defaults() {
  HeaderVars h;
  const geom::Vec3 origin{0, 0, 0};
  h.set("ACADVER", "AC1032");
  h.set("CLAYER", "0");
  h.set("CECOLOR", 256);
  h.set("CELTYPE", "ByLayer");
  h.set("CELWEIGHT", -1);
  h.set("CELTSCALE", 1.0);
  h.set("LTSCALE", 1.0);
  h.set("PSLTSCALE", 1);
  h.set("TEXTSTYLE", "Standard");
  h.set("DIMSTYLE", "Standard");
  h.set("CMLEADERSTYLE", "Standard");
  h.set("CTABLESTYLE", "Standard");
  h.set("LUNITS", 2);
  h.set("LUPREC", 4);
  h.set("AUNITS", 0);
  h.set("AUPREC", 0);
  h.set("ANGBASE", 0.0);
  h.set("ANGDIR", 0);
  h.set("PDMODE", 0);
  h.set("PDSIZE", 0.0);
  h.set("FILLMODE", 1);
  h.set("MIRRTEXT", 0);
  h.set("ATTMODE", 1);
  h.set("THICKNESS", 0.0);
  h.set("ELEVATION", 0.0);
  h.set("LWDISPLAY", 0);
  h.set("INSBASE", origin);
  h.set("SNAPBASE", origin);
  h.set("SNAPANG", 0.0);
  h.set("SNAPUNIT", geom::Vec3{0.5, 0.5, 0});
  h.set("GRIDUNIT", geom::Vec3{0.5, 0.5, 0});
  h.set("CANNOSCALE", "1:1");
  h.set("ANNOALLVISIBLE", 1);
  return h;
}

HeaderVars HeaderVars::new_drawing() {
  HeaderVars h = defaults();
  h.set("MEASUREMENT", 0);
  h.set("INSUNITS", 1);
  h.set("TEXTSIZE", 0.2);
  h.set("DIMSCALE", 1.0);
  h.set("FILLETRAD", 0.0);
  h.set("CHAMFERA", 0.0);
  h.set("CHAMFERB", 0.0);
  h.set("LIMMIN", geom::Vec3{0, 0, 0});
  h.set("LIMMAX", geom::Vec3{12, 9, 0});
  return h;
}

HeaderVars HeaderVars::new_metric_drawing() {
  HeaderVars h = defaults();
  h.set("MEASUREMENT", 1);
  h.set("INSUNITS", 4);
  h.set("TEXTSIZE", 2.5);
  h.set("DIMSCALE", 1.0);
  h.set("FILLETRAD", 0.0);
  h.set("LIMMIN", geom::Vec3{0, 0, 0});
  h.set("LIMMAX", geom::Vec3{420, 297, 0});
  return h;
}

std::string format_fixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

std::vector<std::string> HeaderVars::format_lengths(std::span<const double> values, double factor,
                                                    const HeaderVars& header) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (double v : values) {
    std::int64_t p = 4;
    if (const HeaderValue* lp = header.get("LUPREC")) {
      if (auto i = lp->as_int()) p = std::clamp<std::int64_t>(*i, 0, 8);
    }
    out.push_back(format_fixed(v * factor, static_cast<int>(p)));
  }
  return out;
}

}  // namespace doc
