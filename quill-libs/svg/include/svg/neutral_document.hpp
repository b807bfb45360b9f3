#pragma once
// Reading an SVG document into layer announcements and simple shapes with their transform to millimetres (y up),
// counting what is left out (text, images, references, style sheets, rounded corners).
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "svg/path_data.hpp"

namespace svg {

struct SvgMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // this * q: q first, then this.
  SvgMatrix operator*(const SvgMatrix& q) const {
    return {a * q.a + c * q.b, b * q.a + d * q.b, a * q.c + c * q.d, b * q.c + d * q.d, a * q.e + c * q.f + e,
            b * q.e + d * q.f + f};
  }
};

namespace shape {
struct Rect { double x, y, width, height; };
struct Circle { double r, cx, cy; };
struct Ellipse { double rx, ry, cx, cy; };
struct Line { double x1, y1, x2, y2; };
struct Poly { std::vector<Point> points; bool closed; };
struct Path { std::vector<Subpath> subpaths; };
}  // namespace shape
using NeutralShape = std::variant<shape::Rect, shape::Circle, shape::Ellipse, shape::Line, shape::Poly, shape::Path>;

struct LayerItem { std::string name; };
struct ShapeItem {
  std::string layer;
  NeutralShape shape;
  SvgMatrix matrix;
};
using NeutralItem = std::variant<LayerItem, ShapeItem>;

enum class LeftOutKind : std::uint8_t { Text, RasterImage, UseReference, StyleSheet, RoundedRect };

struct ReadSummary {
  std::vector<std::string> layers;
  std::map<LeftOutKind, std::size_t> left_out;
};

using ItemCallback = std::function<std::expected<void, std::string>(const NeutralItem&)>;

// Unpacks gzip members (SVGZ) into at most `limit` bytes; input without the gzip signature comes back as it is.
struct SvgzError {
  enum class Kind { TooLarge, Damaged, Nested } kind;
  std::string detail;
};
std::expected<std::vector<std::uint8_t>, SvgzError> decompress_svgz(std::span<const std::uint8_t> bytes, std::size_t limit);

namespace neutral_document {
std::expected<ReadSummary, std::string> read(std::string_view text, const ItemCallback& callback);

std::optional<double> parse_length(std::string_view value);  // in user units, the unit applied
std::optional<double> length_mm(std::string_view value);
std::optional<SvgMatrix> parse_transform(std::string_view value);
std::string layer_name(std::string_view label);
}  // namespace neutral_document

}  // namespace svg
