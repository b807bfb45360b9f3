#pragma once
// The library's entity record: the common data every kind begins with and the kind's own payload.
// The payloads the library works with are typed; every other kind is kept as an unknown entity
// with its groups in order, so nothing a file holds is lost on the way through the library.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "corvenna/document/record_data.hpp"

namespace corvenna {

using Vec3 = std::array<double, 3>;

// ByLayer (256), ByBlock (0) or an index colour 1..255, with an optional true colour (group 420).
struct CadColor {
  std::int16_t index = 256;
  std::optional<std::uint32_t> true_color;
  friend bool operator==(const CadColor&, const CadColor&) = default;
};

struct DwgEntityCommon {
  Handle handle = 0;
  Handle owner_handle = 0;
  std::string layer = "0";
  std::string linetype;  // empty and "ByLayer" both mean by layer
  double linetype_scale = 1.0;
  CadColor color;
  std::optional<std::string> color_name;      // group 430
  std::int16_t line_weight = -1;              // group 370: -1 ByLayer, -2 ByBlock, -3 default
  std::optional<std::int32_t> transparency;   // group 440
  bool invisible = false;                     // group 60
  std::optional<std::uint8_t> entity_mode;    // group 67: 1 paper space
  std::optional<Handle> xdictionary;
  std::vector<Handle> reactors;
  std::vector<AppGroup> app_groups;
  ExtendedData extended_data;
  RawRecordPtr raw_record;  // the record's own groups as read; released by any change
};

// The ACIS data of solids, regions, bodies and surfaces: SAT text lines or SAB bytes.
struct AcisModelerData {
  std::int16_t format_version = 1;  // group 70
  std::vector<std::string> sat_lines;
  std::string sab_bytes;
  bool binary = false;
  std::uint8_t data_kind = 0;  // 2: binary data taken from the ACDSDATA section
};

struct PointEntity { Vec3 location{}; double thickness = 0; Vec3 extrusion{0, 0, 1}; double x_axis_angle = 0; };
struct LineEntity { Vec3 start{}; Vec3 end{}; double thickness = 0; Vec3 extrusion{0, 0, 1}; };
struct CircleEntity { Vec3 center{}; double radius = 0; double thickness = 0; Vec3 extrusion{0, 0, 1}; };
// Angles in degrees, as the file holds them, so that they are written back digit for digit.
struct ArcEntity {
  Vec3 center{}; double radius = 0; double start_angle = 0; double end_angle = 0;
  double thickness = 0; Vec3 extrusion{0, 0, 1};
};
struct SolidEntity { std::array<Vec3, 4> corners{}; double thickness = 0; Vec3 extrusion{0, 0, 1}; };
struct Face3dEntity { std::array<Vec3, 4> corners{}; std::int16_t invisible_edges = 0; };
struct RayEntity { Vec3 start{}; Vec3 direction{1, 0, 0}; };
struct XLineEntity { Vec3 start{}; Vec3 direction{1, 0, 0}; };
struct LwVertex { double x = 0, y = 0, start_width = 0, end_width = 0, bulge = 0; std::int32_t identifier = 0; };
struct LwPolylineEntity {
  std::int16_t flags = 0; double constant_width = 0; double elevation = 0; double thickness = 0;
  Vec3 extrusion{0, 0, 1}; std::vector<LwVertex> vertices;
};
// Kinds that keep their own groups (after the common ones) in `tags`, in file order; the typed
// fields beside them are read from those groups.
struct TextEntity { Vec3 insertion{}; double height = 0; std::string text; DxfTags tags; };

// What a VERTEX record says, read from its groups: a plain vertex, a polyface mesh vertex (flags
// 128 and 64) or a face record (flags 128 alone, with its four vertex indices).
struct VertexData {
  Vec3 location{};
  double start_width = 0, end_width = 0, bulge = 0, tangent = 0;
  std::int16_t flags = 0;
  std::array<std::int16_t, 4> face{};
  bool start_width_given = false, end_width_given = false;
};

// A sub-record of a sequence (VERTEX, ATTRIB) or its SEQEND: common data and its own groups.
struct SubRecord {
  std::string type_name;  // "VERTEX", "ATTRIB", "SEQEND"
  DwgEntityCommon common;
  DxfTags tags;
  std::optional<VertexData> vertex;  // VERTEX records
};
struct InsertEntity {
  std::string block_name; Vec3 insertion{}; Vec3 scale{1, 1, 1}; double rotation = 0;
  std::uint16_t column_count = 1, row_count = 1; bool multiple = false; DxfTags tags;
  std::vector<SubRecord> attribs;     // ATTRIB records that follow (group 66)
  std::optional<SubRecord> seqend;
};
enum class PolylineKind : std::uint8_t { Polyline2d, Polyline3d, PolyfaceMesh, PolygonMesh };
struct PolylineEntity {
  PolylineKind kind = PolylineKind::Polyline2d; std::int16_t flags = 0;
  double elevation = 0, thickness = 0, default_start_width = 0, default_end_width = 0;
  std::int16_t mesh_m = 0, mesh_n = 0, density_m = 0, density_n = 0;
  std::uint8_t smooth_type = 0;  // 5 quadratic, 6 cubic B-spline, 8 Bezier, 0 none
  Vec3 normal{0, 0, 1};
  std::vector<SubRecord> vertices; std::optional<SubRecord> seqend; DxfTags tags;
};
struct BlockEntity {
  std::string name; std::int16_t flags = 0; Vec3 base_point{}; std::string xref_path; std::string description;
};
struct EndBlockEntity {};
// Dimension kinds in their order: aligned, linear, radius, diameter, angular 2-line, angular
// 3-point, ordinate, arc, large radial.
// Points and values of a dimension as its groups give them; the kind decides what points 13 to 16
// mean (extension lines, angle lines, chord points, feature location). Angles in radians.
struct DimensionEntity {
  std::uint8_t dim_kind = 1;
  std::string block_name, text_override, style_name = "Standard";
  Vec3 definition_point{}, text_middle{}, insertion{}, normal{0, 0, 1};
  Vec3 point13{}, point14{}, point15{}, point16{};
  double text_rotation = 0, horizontal_direction = 0, rotation = 0, oblique = 0, leader_length = 0;
  double measurement = 0, line_spacing_factor = 1.0;
  std::uint16_t line_spacing_style = 1;
  std::uint8_t attachment_point = 5;
  bool text_at_user_position = false, ordinate_x_type = false;
  DxfTags tags;
};
enum class ModelerKind : std::uint8_t { Solid3d, Region, Body };
// `tags` holds the groups other than the ACIS data (groups 1 and 3) and the format version.
struct ModelerEntity { ModelerKind kind = ModelerKind::Solid3d; AcisModelerData acis; DxfTags tags; };
struct UnknownEntity { std::string type_name; DxfTags tags; };

using EntityKind = std::variant<PointEntity, LineEntity, CircleEntity, ArcEntity, SolidEntity, Face3dEntity, RayEntity,
                                XLineEntity, LwPolylineEntity, TextEntity,
                                InsertEntity, PolylineEntity, BlockEntity, EndBlockEntity, DimensionEntity,
                                ModelerEntity, UnknownEntity>;

struct DwgEntity {
  DwgEntityCommon common;
  EntityKind kind;

  // The DXF type name: "LINE", "MINSERT" for an insert with several rows or columns,
  // "DIMENSION_LINEAR"... for the dimension kinds (entity_type), the stored name for unknown kinds.
  std::string entity_type() const;
  // The name of the record in a DXF file ("DIMENSION" for every dimension kind, "INSERT" for MINSERT).
  std::string dxf_name() const;
  bool is_block_marker() const {
    return std::holds_alternative<BlockEntity>(kind) || std::holds_alternative<EndBlockEntity>(kind);
  }
};
using DwgEntityPtr = std::shared_ptr<const DwgEntity>;

}  // namespace corvenna
