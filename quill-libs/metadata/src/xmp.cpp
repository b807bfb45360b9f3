#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "metadata/metadata.hpp"

namespace metadata {
namespace {

// One property value in the packet: as an attribute (tiff:X="v") or as an element (<tiff:X>v</tiff:X>).
struct Found {
  std::size_t begin = 0, end = 0;  // the value text
};

std::optional<Found> find_property(std::string_view xmp, std::string_view name, std::size_t from = 0) {
  std::size_t pos = from;
  while ((pos = xmp.find(name, pos)) != std::string_view::npos) {
    const std::size_t after = pos + name.size();
    const bool starts_name = pos == 0 || xmp[pos - 1] == ' ' || xmp[pos - 1] == '\t' || xmp[pos - 1] == '\n' ||
                             xmp[pos - 1] == '\r' || xmp[pos - 1] == '<';
    if (starts_name && after < xmp.size()) {
      std::size_t p = after;
      while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t' || xmp[p] == '\n' || xmp[p] == '\r')) ++p;
      if (xmp[pos - (pos ? 1 : 0)] != '<' && p < xmp.size() && xmp[p] == '=') {
        ++p;
        while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t' || xmp[p] == '\n' || xmp[p] == '\r')) ++p;
        if (p < xmp.size() && (xmp[p] == '"' || xmp[p] == '\'')) {
          const std::size_t close = xmp.find(xmp[p], p + 1);
          if (close != std::string_view::npos) return Found{p + 1, close};
        }
      } else if (pos > 0 && xmp[pos - 1] == '<' && xmp[after] == '>') {
        const std::size_t close = xmp.find('<', after + 1);
        if (close != std::string_view::npos) return Found{after + 1, close};
      }
    }
    pos = after;
  }
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<double> parse_number(std::string_view s) {
  s = trim(s);
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// "300/1", "72" or "299.5".
std::optional<double> parse_rational(std::string_view s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return parse_number(s);
  const auto n = parse_number(s.substr(0, slash)), d = parse_number(s.substr(slash + 1));
  if (!n || !d || *d == 0) return std::nullopt;
  return *n / *d;
}

bool valid(double v) { return std::isfinite(v) && v > 0 && v <= 1'000'000; }

std::string rational_text(float v) {
  const double d = v;
  if (std::fabs(d - std::round(d)) <= 0.001) return fmt::format("{}/1", static_cast<std::uint64_t>(std::clamp(std::round(d), 0.0, 4294967295.0)));
  return fmt::format("{}/1000", static_cast<std::uint64_t>(std::clamp(std::round(d * 1000), 0.0, 4294967295.0)));
}

// Sets a property's value, or adds it as an attribute of the first rdf:Description; false when neither can be done.
bool set_property(std::string& xmp, std::string_view name, std::string_view value) {
  if (const auto f = find_property(xmp, name)) {
    xmp.replace(f->begin, f->end - f->begin, value);
    return true;
  }
  const std::size_t desc = xmp.find("<rdf:Description");
  if (desc == std::string::npos) return false;
  const std::size_t at = desc + std::strlen("<rdf:Description");
  xmp.insert(at, fmt::format(" {}=\"{}\"", name, value));
  return true;
}

}  // namespace

std::optional<Resolution> xmp_resolution(std::string_view xmp) {
  double scale = 1.0;
  if (const auto u = find_property(xmp, "tiff:ResolutionUnit")) {
    const auto unit = parse_number(xmp.substr(u->begin, u->end - u->begin));
    if (unit == 3.0) scale = 2.54;
    else if (unit != 2.0) return std::nullopt;
  }
  const auto xf = find_property(xmp, "tiff:XResolution"), yf = find_property(xmp, "tiff:YResolution");
  if (!xf || !yf) return std::nullopt;
  const auto x = parse_rational(xmp.substr(xf->begin, xf->end - xf->begin));
  const auto y = parse_rational(xmp.substr(yf->begin, yf->end - yf->begin));
  if (!x || !y || !valid(*x * scale) || !valid(*y * scale)) return std::nullopt;
  return Resolution{static_cast<float>(*x * scale), static_cast<float>(*y * scale)};
}

std::string xmp_clear_orientation(std::string_view xmp) {
  std::string out(xmp);
  std::size_t from = 0;
  while (const auto f = find_property(out, "tiff:Orientation", from)) {
    out.replace(f->begin, f->end - f->begin, "1");
    from = f->begin + 1;
  }
  return out;
}

std::string xmp_set_resolution(std::string_view xmp, float x, float y) {
  if (!valid(x) && !valid(y)) return std::string(xmp);
  if (const auto old = xmp_resolution(xmp); old && std::fabs(old->first - x) <= 0.001 && std::fabs(old->second - y) <= 0.001)
    return std::string(xmp);
  std::string out(xmp);
  if (!set_property(out, "tiff:XResolution", rational_text(x)) || !set_property(out, "tiff:YResolution", rational_text(y)) ||
      !set_property(out, "tiff:ResolutionUnit", "2"))
    return std::string(xmp);
  return out;
}

std::string xmp_for_export(std::string_view xmp, std::optional<Resolution> resolution) {
  std::string out = xmp_clear_orientation(xmp);
  if (resolution) out = xmp_set_resolution(out, resolution->first, resolution->second);
  return out;
}

std::optional<Resolution> photoshop_resolution(Bytes r) {
  std::size_t pos = 0;
  auto be16 = [&](std::size_t p) { return static_cast<std::uint32_t>(r[p] << 8 | r[p + 1]); };
  auto be32 = [&](std::size_t p) { return be16(p) << 16 | be16(p + 2); };
  while (r.size() - pos >= 12 && std::memcmp(r.data() + pos, "8BIM", 4) == 0) {
    const std::uint32_t id = be16(pos + 4);
    std::size_t p = pos + 6;
    const std::size_t name_len = r[p];
    p += (name_len + 2) & ~std::size_t{1};  // Pascal string padded to even length
    if (p > r.size() || r.size() - p < 4) return std::nullopt;
    const std::uint32_t size = be32(p);
    p += 4;
    if (size > r.size() - p) return std::nullopt;
    if (id == 0x03ED) {
      if (size < 12) return std::nullopt;
      const double x = be32(p) / 65536.0, y = be32(p + 8) / 65536.0;
      if (!valid(x) || !valid(y)) return std::nullopt;
      return Resolution{static_cast<float>(x), static_cast<float>(y)};
    }
    pos = p + ((size + 1) & ~std::uint32_t{1});
    if (pos > r.size()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace metadata
