#include "svg/neutral_document.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace svg::neutral_document {
namespace {

constexpr std::size_t kMaxTransforms = 64, kMaxLayers = 255, kMaxShapes = 500000, kMaxGeometry = 8000000;
constexpr double kPxMm = 0.26458333333333334;

bool is_unicode_space(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  len = 1;
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) == 0x85 || static_cast<unsigned char>(s[i + 1]) == 0xA0)) {
    len = 2;
    return true;
  }
  if (c == 0xE2 && i + 2 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
    len = 3;
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return true;
    if (b1 == 0x81 && b2 == 0x9F) return true;
  }
  if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 && static_cast<unsigned char>(s[i + 2]) == 0x80) {
    len = 3;
    return true;
  }
  if (c == 0xE1 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x9A && static_cast<unsigned char>(s[i + 2]) == 0x80) {
    len = 3;
    return true;
  }
  return false;
}

std::string_view trim(std::string_view s) {
  std::size_t len;
  while (!s.empty() && is_unicode_space(s, 0, len)) s.remove_prefix(len);
  while (!s.empty()) {
    bool cut = false;
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back)
      if (is_unicode_space(s, s.size() - back, len) && len == back) {
        s.remove_suffix(back);
        cut = true;
        break;
      }
    if (!cut) break;
  }
  return s;
}

const char* attr(const pugi::xml_node& n, const char* name) {
  const auto a = n.attribute(name);
  return a ? a.value() : nullptr;
}

double number_attribute(const pugi::xml_node& n, const char* name) {
  const char* v = attr(n, name);
  if (!v) return 0;
  return parse_length(v).value_or(0);
}

bool is_hidden(const pugi::xml_node& n) {
  if (const char* d = attr(n, "display"); d && std::strcmp(d, "none") == 0) return true;
  if (const char* s = attr(n, "style")) {
    std::string compact;
    for (const char* p = s; *p; ++p)
      if (*p != ' ') compact += *p;
    if (compact.find("display:none") != std::string::npos) return true;
  }
  return false;
}

bool is_skipped(std::string_view name) {
  static constexpr std::string_view kSkipped[] = {"defs", "mask", "text", "desc", "symbol", "marker", "filter", "style",
                                                  "image", "title", "pattern", "clipPath", "metadata", "linearGradient",
                                                  "radialGradient"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped);
}
bool is_group(std::string_view name) { return name == "g" || name == "a" || name == "switch" || name == "svg"; }

SvgMatrix root_viewport(const pugi::xml_node& n) {
  const char* vb = attr(n, "viewBox");
  const auto box = vb ? path_data::number_list(vb, 5) : std::vector<double>{};
  const bool valid = box.size() == 4 && box[2] > 0 && box[3] > 0;
  if (!valid) return {kPxMm, 0, 0, -kPxMm, 0, 0};
  double s = kPxMm;
  const char* w = attr(n, "width");
  const char* h = attr(n, "height");
  const double wmm = w ? length_mm(w).value_or(0) : 0, hmm = h ? length_mm(h).value_or(0) : 0;
  if (wmm > 0) s = wmm / box[2];
  else if (hmm > 0) s = hmm / box[3];
  return {s, 0, 0, -s, -box[0] * s, (box[1] + box[3]) * s};
}

struct Reader {
  explicit Reader(const ItemCallback& cb) : callback(cb) {}
  const ItemCallback& callback;
  std::vector<SvgMatrix> stack{SvgMatrix{}};
  std::string layer = "0";
  ReadSummary summary;
  std::size_t skip = 0, geometry = 0, shapes = 0;

  void count(LeftOutKind k) { ++summary.left_out[k]; }

  std::expected<void, std::string> push_group(const pugi::xml_node& n) {
    if (stack.size() > kMaxTransforms - 1) return std::unexpected(fmt::format("SVG: more than {} nested groups", kMaxTransforms));
    const char* t = attr(n, "transform");
    const auto own = t ? parse_transform(t) : std::nullopt;
    stack.push_back(own ? stack.back() * *own : stack.back());
    return {};
  }

  std::expected<void, std::string> layer_step(const pugi::xml_node& n) {
    const char* mode = attr(n, "inkscape:groupmode");
    if (!mode || std::strcmp(mode, "layer") != 0) return {};
    const char* label = attr(n, "inkscape:label");
    if (!label) label = attr(n, "id");
    if (!label) return {};
    std::string name = layer_name(label);
    auto& layers = summary.layers;
    if (name == "0" || std::find(layers.begin(), layers.end(), name) != layers.end()) {
      layer = std::move(name);
      return {};
    }
    if (layers.size() >= kMaxLayers) return {};
    layers.push_back(name);
    if (auto r = callback(LayerItem{name}); !r) return r;
    layer = std::move(name);
    return {};
  }

  std::expected<void, std::string> start(const pugi::xml_node& n) {
    const std::string_view name = n.name();
    if (name == "style") count(LeftOutKind::StyleSheet);
    if (skip > 0) {
      ++skip;
      return {};
    }
    if (is_hidden(n)) {
      skip = 1;
      return {};
    }
    if (is_skipped(name)) {
      if (name == "text") count(LeftOutKind::Text);
      if (name == "image") count(LeftOutKind::RasterImage);
      skip = 1;
      return {};
    }
    if (is_group(name)) {
      if (name == "g")
        if (auto r = layer_step(n); !r) return r;
      if (name == "svg" && stack.size() == 1) stack.front() = root_viewport(n);
      return push_group(n);
    }
    return shape_element(n);
  }

  void end(const pugi::xml_node& n) {
    if (skip > 0) {
      --skip;
      return;
    }
    if (is_group(n.name()) && stack.size() > 1) stack.pop_back();
  }

  std::expected<void, std::string> shape_element(const pugi::xml_node& n) {
    if (skip > 0) return {};
    const std::string_view name = n.name();
    const bool hidden = is_hidden(n);
    if (is_skipped(name)) {
      if (!hidden && name == "text") count(LeftOutKind::Text);
      if (!hidden && name == "image") count(LeftOutKind::RasterImage);
      return {};
    }
    if (hidden) return {};
    if (name == "use") {
      count(LeftOutKind::UseReference);
      return {};
    }
    std::optional<NeutralShape> shape;
    std::size_t geom = 1;
    auto num = [&](const char* a) { return number_attribute(n, a); };
    if (name == "rect") {
      const double w = num("width"), h = num("height");
      if (!(w > 0 && h > 0)) return {};
      if (num("rx") > 0 || num("ry") > 0) count(LeftOutKind::RoundedRect);
      shape = shape::Rect{num("x"), num("y"), w, h};
    } else if (name == "circle") {
      const double r = num("r");
      if (!(r > 0)) return {};
      shape = shape::Circle{r, num("cx"), num("cy")};
    } else if (name == "ellipse") {
      const double rx = num("rx"), ry = num("ry");
      if (!(rx > 0 && ry > 0)) return {};
      shape = shape::Ellipse{rx, ry, num("cx"), num("cy")};
    } else if (name == "line") {
      shape = shape::Line{num("x1"), num("y1"), num("x2"), num("y2")};
    } else if (name == "polyline" || name == "polygon") {
      const char* pts = attr(n, "points");
      if (!pts) return {};
      const auto v = path_data::number_list(pts, 200002);
      if (v.size() < 4) return {};
      std::vector<Point> points;
      points.reserve(v.size() / 2);
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.push_back({v[i], v[i + 1]});
      geom = points.size();
      shape = shape::Poly{std::move(points), name == "polygon"};
    } else if (name == "path") {
      const char* d = attr(n, "d");
      if (!d) return {};
      auto parsed = path_data::parse(d);
      if (!parsed) return std::unexpected(parsed.error());
      geom = 0;
      for (const auto& sp : *parsed) geom += sp.segments.size();
      shape = shape::Path{std::move(*parsed)};
    } else {
      return {};
    }
    geometry += geom;
    if (geometry > kMaxGeometry) return std::unexpected(std::string("SVG: too much generated geometry"));
    if (shapes >= kMaxShapes) return std::unexpected(fmt::format("SVG: more than {} elements", kMaxShapes));
    const char* t = attr(n, "transform");
    const auto own = t ? parse_transform(t) : std::nullopt;
    ++shapes;
    return callback(ShapeItem{layer, std::move(*shape), own ? stack.back() * *own : stack.back()});
  }
};

bool has_child_nodes(const pugi::xml_node& n) { return static_cast<bool>(n.first_child()); }

}  // namespace

std::optional<double> parse_length(std::string_view value) {
  const std::string_view s = trim(value);
  std::size_t end = 0;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '+' || s[end] == '-' ||
                            s[end] == '.' || s[end] == 'e' || s[end] == 'E'))
    ++end;
  std::size_t from = 0;
  if (end > 0 && s[0] == '+') from = 1;
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data() + from, s.data() + end, v);
  if (ec != std::errc() || p != s.data() + end || !std::isfinite(v) || end == 0) return std::nullopt;
  const std::string_view unit = trim(s.substr(end));
  double factor = kPxMm;
  if (unit.empty() || unit == "px" || unit == "mm") factor = 1;
  else if (unit == "cm") factor = 10;
  else if (unit == "in") factor = 25.4;
  else if (unit == "pt") factor = 0.35277777777777775;
  else if (unit == "pc") factor = 4.233333333333333;
  return v * factor;
}

std::optional<double> length_mm(std::string_view value) {
  const auto v = parse_length(value);
  if (!v) return std::nullopt;
  std::string_view s = trim(value);
  std::size_t end = 0;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || std::strchr("+-.eE", s[end]))) ++end;
  const std::string_view unit = trim(s.substr(end));
  if (unit.empty() || unit == "px") return *v * 25.4 / 96;
  return v;
}

std::optional<SvgMatrix> parse_transform(std::string_view value) {
  std::string_view s = trim(value);
  if (s.empty()) return std::nullopt;
  SvgMatrix acc;
  constexpr double kDeg = 0.017453292519943295;
  while (true) {
    const std::size_t open = s.find('(');
    const std::size_t close = s.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const std::string_view name = trim(s.substr(0, open));
    const auto a = path_data::number_list(s.substr(open + 1, close - open - 1), 7);
    SvgMatrix m;
    if (name == "matrix" && a.size() == 6) m = {a[0], a[1], a[2], a[3], a[4], a[5]};
    else if (name == "translate" && (a.size() == 1 || a.size() == 2)) m = {1, 0, 0, 1, a[0], a.size() == 2 ? a[1] : 0};
    else if (name == "scale" && (a.size() == 1 || a.size() == 2)) m = {a[0], 0, 0, a.size() == 2 ? a[1] : a[0], 0, 0};
    else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      const double t = a[0] * kDeg, c = std::cos(t), sn = std::sin(t);
      m = {c, sn, -sn, c, 0, 0};
      if (a.size() == 3) m = SvgMatrix{1, 0, 0, 1, a[1], a[2]} * m * SvgMatrix{1, 0, 0, 1, -a[1], -a[2]};
    } else if (name == "skewX" && a.size() == 1) m = {1, 0, std::tan(a[0] * kDeg), 1, 0, 0};
    else if (name == "skewY" && a.size() == 1) m = {1, std::tan(a[0] * kDeg), 0, 1, 0, 0};
    else return std::nullopt;
    acc = acc * m;
    s = s.substr(close + 1);
    std::size_t len;
    while (!s.empty() && (s[0] == ',' || is_unicode_space(s, 0, len))) s.remove_prefix(s[0] == ',' ? 1 : len);
    if (s.empty()) return acc;
  }
}

std::string layer_name(std::string_view label) {
  const std::string_view t = trim(label);
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < t.size() && chars < 128; ++chars) {
    const auto c = static_cast<unsigned char>(t[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n == 1 && (std::isalnum(c) || c == '$' || c == '-' || c == '_')) out += static_cast<char>(c);
    else out += '_';
    i += std::min(n, t.size() - i);
  }
  const std::size_t a = out.find_first_not_of('_');
  if (a == std::string::npos) return "SVG";
  out = out.substr(a, out.find_last_not_of('_') - a + 1);
  return out;
}

std::expected<ReadSummary, std::string> read(std::string_view text, const ItemCallback& callback) {
  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(fmt::format("SVG: {}", parsed.description()));
  Reader r(callback);
  // Walk the tree in document order as start, end and empty-element events.
  pugi::xml_node n = doc.first_child();
  while (n) {
    if (n.type() == pugi::node_element) {
      if (has_child_nodes(n)) {
        if (auto res = r.start(n); !res) return std::unexpected(res.error());
        n = n.first_child();
        continue;
      }
      if (auto res = r.shape_element(n); !res) return std::unexpected(res.error());
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      if (!n || n.type() == pugi::node_document) return std::move(r.summary);
      r.end(n);
    }
    if (n) n = n.next_sibling();
  }
  return std::move(r.summary);
}

}  // namespace svg::neutral_document
