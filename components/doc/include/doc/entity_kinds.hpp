#pragma once
// The geometry payloads of the 31 entity kinds. Field order is the order of the JSON form.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/handle.hpp"
#include "doc/mline_style.hpp"
#include "doc/pattern.hpp"
#include "geom/types.hpp"

namespace doc {

struct Common;

using geom::FitOptions;
using geom::KnotParam;
using geom::PolyVertex;
using geom::Spline;
using geom::Vec2;
using geom::Vec3;

// One kept group code and its value as text, in file order.
struct RawTag {
  std::int32_t code = 0;
  std::string value;
  friend bool operator==(const RawTag&, const RawTag&) = default;
};

struct Lineweight {
  enum class Kind : std::uint8_t { ByLayer, ByBlock, Default, Mm100 };
  Kind kind = Kind::ByLayer;
  std::uint16_t mm100 = 0;  // hundredths of a millimetre, for Mm100

  static constexpr Lineweight by_layer() { return {}; }
  static constexpr Lineweight by_block() { return {Kind::ByBlock, 0}; }
  static constexpr Lineweight default_() { return {Kind::Default, 0}; }
  static constexpr Lineweight hundredths(std::uint16_t n) { return {Kind::Mm100, n}; }
  // "ByLayer", "ByBlock", "Default" or "0.25 mm".
  std::string label() const;
  friend bool operator==(const Lineweight& a, const Lineweight& b) {
    return a.kind == b.kind && (a.kind != Kind::Mm100 || a.mm100 == b.mm100);
  }
};

struct Line {
  Vec3 a, b;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
  Vec3 p;
  double angle = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
  Vec3 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Arc {
  Vec3 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Arc&, const Arc&) = default;
};

struct Ellipse {
  Vec3 center;
  Vec3 major{1.0, 0.0, 0.0};
  double ratio = 1.0;
  double start = 0.0;
  double end = 6.283185307179586;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct LwPolyline {
  std::vector<PolyVertex> vertices;
  bool closed = false;
  double const_width = 0.0;
  double elevation = 0.0;
  bool plinegen = false;
  friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
  std::vector<Vec3> points;
  bool closed = false;
  friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

enum class HelixConstrain : std::uint8_t { TurnHeight, Turns, Height };

struct Helix {
  Vec3 center;
  double base_radius = 1.0;
  double top_radius = 1.0;
  double height = 1.0;
  double turns = 3.0;
  double start_angle = 0.0;
  bool ccw = true;
  HelixConstrain constrain = HelixConstrain::Turns;
  friend bool operator==(const Helix&, const Helix&) = default;
};

// Shared payload of rays (one-sided) and construction lines (both ways).
struct RayLine {
  Vec3 base;
  Vec3 dir{1.0, 0.0, 0.0};
  friend bool operator==(const RayLine&, const RayLine&) = default;
};
struct Ray : RayLine {
  friend bool operator==(const Ray&, const Ray&) = default;
};
struct XLine : RayLine {
  friend bool operator==(const XLine&, const XLine&) = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right, Aligned, Middle, Fit };
enum class VAlign : std::uint8_t { Baseline, Bottom, Middle, Top };

struct Text {
  Vec3 insert;
  std::optional<Vec3> align_pt;
  double height = 0.0;
  std::string value;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  std::string style = "Standard";
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Baseline;
  friend bool operator==(const Text&, const Text&) = default;
};

enum class MTextColumnType : std::uint8_t { Static, Dynamic };

struct MTextColumns {
  MTextColumnType type = MTextColumnType::Static;
  std::uint16_t count = 0;
  double gutter = 0.0;
  double height = 0.0;
  bool auto_height = false;
  std::vector<double> heights;
  bool flow_reversed = false;
  friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

struct MText {
  Vec3 insert;
  double height = 0.0;
  double width = 0.0;
  std::uint8_t attach = 1;
  double rotation = 0.0;
  std::string style = "Standard";
  std::string contents;
  double line_spacing = 1.0;
  bool line_spacing_exact = false;
  std::optional<MTextColumns> columns;
  friend bool operator==(const MText&, const MText&) = default;
};

// Per-attribute overrides; an absent member means "as the owning entity".
struct AttribProps {
  std::optional<std::string> layer;
  std::optional<Color> color;
  std::optional<std::string> linetype;
  std::optional<Lineweight> lineweight;
  // The block reference's properties with the attribute's overrides in place.
  static Common resolve(const AttribProps& props, const Common& base);
  friend bool operator==(const AttribProps&, const AttribProps&) = default;
};

struct MultilineAttrib {
  MText mtext;
  std::string read_as;
  // A copy whose text is transformed exactly as a multiline text entity; read_as is kept.
  static MultilineAttrib transformed(const MultilineAttrib& attrib, const geom::Affine2& m);
  friend bool operator==(const MultilineAttrib&, const MultilineAttrib&) = default;
};

struct AttribModes {
  bool verify = false;
  bool preset = false;
  bool lock_position = false;
  friend bool operator==(const AttribModes&, const AttribModes&) = default;
};

// Payload of attribute definitions, and one attribute of a block reference.
struct Attrib {
  std::string tag;
  Text text;
  bool invisible = false;
  bool constant = false;
  std::string prompt;
  AttribProps props;
  std::optional<MultilineAttrib> multiline;
  AttribModes modes;
  // The multiline text to draw or write for a multiline attribute; none for a single-line one.
  static std::optional<MText> as_text(const Attrib& attrib);
  friend bool operator==(const Attrib&, const Attrib&) = default;
};

// Two points: opposite corners of a rectangle; three or more: a polygon, closed implicitly.
struct ClipBoundary {
  std::vector<Vec2> points;
  bool enabled = true;
  bool inverted = false;
  // The clip polygon: two points open into their rectangle; empty when unusable (over 4096
  // points, a non-finite coordinate, fewer than two points).
  static std::vector<Vec2> polygon(const ClipBoundary& clip);
  // Switched on and a polygon of more than two points; `inverted` plays no part.
  static bool is_active(const ClipBoundary& clip);
  friend bool operator==(const ClipBoundary&, const ClipBoundary&) = default;
};

struct Insert {
  std::string block;
  Vec3 insert;
  Vec3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  std::vector<Attrib> attribs;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double col_spacing = 0.0;
  double row_spacing = 0.0;
  std::optional<ClipBoundary> clip;
  // Places the first instance: block point q goes to insert + R(rotation) S(scale.x, scale.y) (q - base).
  static geom::Affine2 matrix(const Insert& ins, Vec2 base);
  friend bool operator==(const Insert&, const Insert&) = default;
};

struct DimKind {
  enum class Type : std::uint8_t { Linear, Aligned, Angular, Angular3P, Diameter, Radius, Ordinate, ArcLength };
  Type type = Type::Linear;
  double rotation = 0.0;  // Linear: angle of the dimension line
  bool x_type = false;    // Ordinate: measures X (else Y)
  friend bool operator==(const DimKind& a, const DimKind& b) {
    if (a.type != b.type) return false;
    if (a.type == Type::Linear) return a.rotation == b.rotation;
    if (a.type == Type::Ordinate) return a.x_type == b.x_type;
    return true;
  }
};

struct JoggedRadius {
  Vec3 center;
  Vec3 jog;
  friend bool operator==(const JoggedRadius&, const JoggedRadius&) = default;
};

struct DimBreak {
  Vec3 at;
  double size = 0.0;
  bool auto_ = false;
  friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct Inspection {
  std::uint8_t shape = 0;
  std::string label;
  std::string rate;
  friend bool operator==(const Inspection&, const Inspection&) = default;
};

struct DimMarks {
  std::optional<double> oblique;
  std::optional<Vec3> jog_line;
  std::optional<JoggedRadius> jogged;
  std::vector<DimBreak> breaks;
  std::optional<Inspection> inspect;
  friend bool operator==(const DimMarks&, const DimMarks&) = default;
};

struct AssocSnap {
  enum class Type : std::uint8_t { Start, End, Mid, Center, OnCircle, Intersection, Vertex };
  Type type = Type::Start;
  double angle = 0.0;        // OnCircle
  Handle other;              // Intersection
  std::uint64_t index = 0;   // Vertex
  friend bool operator==(const AssocSnap&, const AssocSnap&) = default;
};

struct DimAssoc {
  std::string point;
  Handle handle;
  AssocSnap snap;
  friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct Dimension {
  DimKind kind;
  Vec3 defpt;
  Vec3 text_mid;
  Vec3 p13, p14, p15, p16;
  std::string text;
  std::string style = "Standard";
  double measurement = 0.0;
  double text_rotation = 0.0;
  bool user_text_pos = false;
  std::optional<std::string> block;
  Vec3 insertion_point;
  // Per-object dimension-style overrides by style field key.
  std::map<std::string, nlohmann::json> overrides;
  std::vector<DimAssoc> assoc;
  DimMarks marks;
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

enum class MLineJustification : std::uint8_t { Top, Zero, Bottom };

struct MLineCut {
  std::uint64_t element = 0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
  Vec3 p;
  std::vector<MLineCut> cuts;
  friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

struct MLine {
  std::string style;
  MLineStyle def;
  double scale = 1.0;
  MLineJustification justification = MLineJustification::Top;
  bool closed = false;
  bool no_start_caps = false;
  bool no_end_caps = false;
  std::vector<MLineVertex> vertices;
  friend bool operator==(const MLine&, const MLine&) = default;
};

struct Leader {
  std::vector<Vec3> vertices;
  bool arrow = true;
  bool spline = false;
  std::string style;
  friend bool operator==(const Leader&, const Leader&) = default;
};

struct MLeader {
  std::vector<std::vector<Vec3>> leaders;
  Vec3 landing;
  double dogleg = 0.0;
  std::optional<MText> text;
  std::string style = "Standard";
  double arrow_size = 1.0;
  bool spline = false;
  std::optional<Insert> block;
  friend bool operator==(const MLeader&, const MLeader&) = default;
};

struct HatchLoop {
  std::vector<PolyVertex> vertices;
  bool outer = false;
  std::vector<Handle> sources;
  friend bool operator==(const HatchLoop&, const HatchLoop&) = default;
};

struct Gradient {
  std::string name;
  Color color1;
  Color color2;
  double angle = 0.0;
  bool centered = false;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Hatch {
  std::string pattern;
  bool solid = false;
  std::vector<HatchLoop> loops;
  double scale = 1.0;
  double angle = 0.0;
  bool associative = false;
  std::uint8_t style = 0;
  double elevation = 0.0;
  std::optional<Gradient> gradient;
  Vec2 origin;
  std::optional<Color> background;
  std::vector<PatternLine> pattern_lines;
  friend bool operator==(const Hatch&, const Hatch&) = default;
};

// Shared payload of 2D solids and traces: corners in DXF order (outline 1, 2, 4, 3).
struct Solid {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Solid&, const Solid&) = default;
};
struct Trace : Solid {
  friend bool operator==(const Trace&, const Trace&) = default;
};

struct Face3d {
  std::array<Vec3, 4> corners{};
  std::uint8_t hidden_edges = 0;
  friend bool operator==(const Face3d&, const Face3d&) = default;
};

struct PolyfaceMesh {
  std::vector<Vec3> vertices;
  std::vector<std::array<std::int32_t, 4>> faces;
  friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

struct Region {
  std::vector<HatchLoop> loops;
  friend bool operator==(const Region&, const Region&) = default;
};

struct Viewport {
  Vec3 center;
  double width = 0.0;
  double height = 0.0;
  Vec2 view_center;
  double view_height = 0.0;
  std::uint32_t id = 0;
  bool locked = false;
  std::vector<std::string> frozen_layers;
  std::vector<std::pair<std::string, Color>> layer_colors;
  std::optional<Handle> clip;
  bool on = true;
  double twist = 0.0;
  // The model view's direction (from the target towards the viewer), its target point and the lens
  // length of a perspective view; `view_center` already includes the target.
  Vec3 view_dir{0.0, 0.0, 1.0};
  Vec3 target;
  double lens = 50.0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Image {
  Vec3 insert;
  Vec3 u{1.0, 0.0, 0.0};
  Vec3 v{0.0, 1.0, 0.0};
  Vec2 size;
  std::string path;
  std::string name;
  std::vector<Vec2> clip;
  bool clipping = false;
  std::uint16_t display = 0;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
  Vec2 pixel_size;
  std::uint8_t resolution_units = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

struct Wipeout {
  std::vector<Vec2> boundary;
  // The boundary with its first point repeated at the end, unless it is already closed or too short.
  static std::vector<Vec2> closed_boundary(const std::vector<Vec2>& points);
  // Moves the vertex with that grip index, keeping a closed boundary closed; false when nothing moved.
  static bool set_boundary_point(std::vector<Vec2>& points, std::size_t index, double x, double y);
  // Points without the closing copy of the first one.
  static std::size_t distinct_vertex_count(const std::vector<Vec2>& points);
  friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

struct TableCell {
  std::string text;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> merged;
  std::string style;
  std::optional<std::string> formula;
  std::optional<double> text_height;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

enum class TableBreakDirection : std::uint8_t { Right, Left, Down };

struct TableBreak {
  bool enabled = false;
  TableBreakDirection direction = TableBreakDirection::Right;
  bool repeat_top = false;
  bool repeat_bottom = false;
  double height = 0.0;
  std::vector<double> heights;
  double spacing = 0.0;
  std::vector<Vec2> offsets;
  friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

struct DataLink {
  std::string path;
  std::uint64_t start_row = 0;
  friend bool operator==(const DataLink&, const DataLink&) = default;
};

struct Table {
  Vec3 insert;
  std::vector<double> col_widths;
  std::vector<double> row_heights;
  std::vector<std::vector<TableCell>> cells;
  std::string style = "Standard";
  double text_height = 0.18;
  bool title = false;
  bool header = false;
  std::vector<std::string> row_styles;
  std::optional<TableBreak> breaks;
  std::optional<DataLink> data_link;
  // The anonymous block holding the table's graphics as the file gave them; empty for a table that
  // has none.
  std::string block;
  // The empty table the reader and the table commands start from.
  static Table default_() { return {}; }
  friend bool operator==(const Table&, const Table&) = default;
};

struct Tolerance {
  Vec3 insert;
  Vec3 dir{1.0, 0.0, 0.0};
  std::string style;
  std::string text;
  friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

// An entity the model does not interpret, kept with its group codes for the round trip.
struct Unknown {
  std::string dxf_type;
  std::vector<RawTag> tags;
  friend bool operator==(const Unknown&, const Unknown&) = default;
};

// Plain text as multiline-text contents: line feeds become paragraph breaks, carriage returns go,
// backslashes and braces are escaped.
std::string mtext_escape(std::string_view text);

// The closed set of entity kinds, in their fixed order.
using EntityKind = std::variant<Line, Point, Circle, Arc, Ellipse, LwPolyline, Polyline3d, Spline, Helix, Ray,
                                XLine, Text, MText, Attrib, Insert, Dimension, MLine, Leader, MLeader, Hatch, Solid,
                                Trace, Face3d, PolyfaceMesh, Region, Viewport, Image, Wipeout, Table, Tolerance,
                                Unknown>;

inline constexpr std::size_t kEntityKindCount = std::variant_size_v<EntityKind>;

// The JSON `type` name of a kind ("line", "lwPolyline", "xLine", ...).
const char* kind_name(const EntityKind& kind);
const char* kind_name(std::size_t index);
// The kind index for a JSON `type` name, or none.
std::optional<std::size_t> kind_index(std::string_view name);

// True when the name is "OLE2FRAME" in any letter case.
bool is_ole2frame(std::string_view dxf_type);

// Helper for std::visit with a set of lambdas.
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace doc
