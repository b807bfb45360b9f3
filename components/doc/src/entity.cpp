#include "doc/entity.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "doc/text_util.hpp"

namespace doc {

std::string Lineweight::label() const {
  switch (kind) {
    case Kind::ByLayer: return "ByLayer";
    case Kind::ByBlock: return "ByBlock";
    case Kind::Default: return "Default";
    case Kind::Mm100: break;
  }
  std::string frac = std::to_string(mm100 % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return std::to_string(mm100 / 100) + "." + frac + " mm";
}

std::string Transparency::label() const {
  switch (kind) {
    case Kind::ByLayer: return "ByLayer";
    case Kind::ByBlock: return "ByBlock";
    case Kind::Percent: break;
  }
  return std::to_string(static_cast<unsigned>(percent));
}

double AnnoScale::ratio() const {
  const double r = drawing_units / paper_units;
  auto ok = [](double v) { return std::isfinite(v) && v > 0.0; };
  return ok(paper_units) && ok(drawing_units) && ok(r) ? r : 1.0;
}

namespace {
// Optional sign then decimal digits, fitting in a signed 64-bit integer.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  // from_chars reads a "-" itself; a "+" is ours to skip, and must not be followed by another sign.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return std::nullopt;
  }
  if (s.empty() || s == "-") return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

bool Common::anno_paper_orientation() const {
  std::size_t i = 0;
  for (; i < xdata.size(); ++i) {
    if (xdata[i].code == 1001 && iequals(trim(xdata[i].value), "AcadAnnoPO")) break;
  }
  if (i == xdata.size()) return false;
  for (++i; i < xdata.size() && xdata[i].code != 1001; ++i) {
    if (xdata[i].code == 1070) {
      auto v = parse_i64(trim(xdata[i].value));
      return v && *v != 0;
    }
  }
  return false;
}

namespace {
constexpr std::array<const char*, kEntityKindCount> kKindNames = {
    "line",     "point",  "circle", "arc",       "ellipse", "lwPolyline", "polyline3d", "spline",
    "helix",    "ray",    "xLine",  "text",      "mText",   "attDef",     "insert",     "dimension",
    "mLine",    "leader", "mLeader", "hatch",    "solid",   "trace",      "face3d",     "polyfaceMesh",
    "region",   "viewport", "image", "wipeout",  "table",   "tolerance",  "unknown"};
}  // namespace

const char* kind_name(std::size_t index) { return index < kKindNames.size() ? kKindNames[index] : "unknown"; }
const char* kind_name(const EntityKind& kind) { return kind_name(kind.index()); }

std::optional<std::size_t> kind_index(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == kKindNames[i]) return i;
  }
  return std::nullopt;
}

bool is_ole2frame(std::string_view dxf_type) { return iequals(dxf_type, "OLE2FRAME"); }

}  // namespace doc
