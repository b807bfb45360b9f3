#pragma once
// Dynamic block references: their stored state, custom properties, the evaluation that rebuilds
// their geometry for new parameter values, and the edits that commands and grips make.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/dynblock_data.hpp"

namespace doc {

struct Block;
struct Entity;

// One custom property row of a reference.
struct DynamicProperty {
  std::string name;
  std::string value;
  std::vector<std::string> choices;
  bool editable = false;
  friend bool operator==(const DynamicProperty&, const DynamicProperty&) = default;
};

// One pending move of an entity of a reference's current block: the listed vertices, or the whole entity.
struct EntityMove {
  std::optional<std::vector<std::int32_t>> vertices;
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const EntityMove&, const EntityMove&) = default;
};

enum class GripPart : std::uint8_t { Base, End, At };
// "base", "end" or "at", trimmed and in any ASCII letter case.
std::optional<GripPart> parse_grip_part(std::string_view text);
const char* grip_part_name(GripPart part);

enum class GripShape : std::uint8_t { Linear, Point, List };
const char* grip_shape_name(GripShape shape);

// One custom grip of a dynamic block reference, in drawing coordinates. (The grip nodes of a
// definition are `DynamicGrip`; these are what a reference shows.)
struct ReferenceGrip {
  std::string property;
  std::vector<std::string> choices;
  Vec2 at;
  Vec2 dir;  // unit direction of an arrow, else (0, 0)
  std::int32_t node = 0;
  GripPart part = GripPart::At;
  GripShape shape = GripShape::Point;
  friend bool operator==(const ReferenceGrip&, const ReferenceGrip&) = default;
};

// The custom grips a reference shows for its current visibility state; empty for anything else.
std::vector<ReferenceGrip> dynamic_grips(const Drawing& drawing, Handle handle);

// The tables one evaluation builds and the move and stretch pass reads and fills.
struct ActionTables {
  const ParamValues& overrides;
  const ParamValues& current;
  ParamValues& working;
  const std::unordered_map<Handle, std::int32_t>& parameter_handles;
  const std::unordered_map<Handle, std::int64_t>& definition_keys;
  const std::unordered_map<std::int64_t, Handle>& representation_handles;
  std::unordered_map<Handle, std::vector<EntityMove>>& moves;
};

struct DynamicBlock {
  using Result = std::expected<void, std::string>;

  // Values.
  static std::optional<ParamValue> parameter_value(const std::vector<DynamicParameter>& parameters,
                                                   const ParamValues& values, std::int32_t node);
  static std::pair<Vec3, Vec3> linear_points(Vec3 base, Vec3 end, double length, bool from_midpoint);

  // Stored state of a reference: its definition and values; none when it is not a dynamic reference.
  static std::optional<ReferenceState> reference_state(const Drawing& drawing, Handle handle);

  // Custom properties.
  static std::optional<std::pair<std::string, std::vector<DynamicProperty>>> properties(const Drawing& drawing,
                                                                                        Handle handle);
  static std::optional<std::string> property_text(const std::vector<DynamicParameter>& parameters,
                                                  const ParamValues& values, std::int32_t node,
                                                  std::string_view property);

  // The move and stretch pass of an evaluation.
  static void apply_actions(const DynamicBlockData& data, const Block& definition, ActionTables& tables);
  static double connection_delta(const DynamicAction& action, std::size_t row, const ParamValues& overrides,
                                 const std::vector<DynamicParameter>& parameters, const ParamValues& current);
  static void apply_move(Entity& copy, const EntityMove& move);

  // Rebuilds the reference as a fresh anonymous representation block.
  static Result evaluate(Drawing& drawing, Handle reference, std::string_view definition, const ParamValues& current,
                         const ParamValues& overrides, std::int32_t changed_node);

  // Representation data after an evaluation.
  static void write_representation(Drawing& drawing, Handle reference, Handle definition_record,
                                   const std::vector<DynamicParameter>& parameters, const ParamValues& values,
                                   std::int32_t changed_node, const std::optional<ParamValue>& previous);
  static void record_history(std::vector<RawTag>& tags, const DynamicParameter& parameter,
                             const std::optional<ParamValue>& previous, const ParamValue& value);

  // Lookup tables.
  static Result lookup_forward(ParamValues& overrides, const DynamicBlockData& data, const ParamValues& current,
                               std::int32_t changed_node, std::string_view property);
  static std::expected<bool, std::string> lookup_reverse(ParamValues& overrides, const DynamicBlockData& data,
                                                          const ParamValues& current, std::int32_t node,
                                                          std::string_view text,
                                                          std::optional<std::size_t> skip_action);

  // Edits.
  static Result set_property(Drawing& drawing, Handle handle, std::string_view name, std::string_view value);
  static Result drag_grip(Drawing& drawing, Handle handle, std::int32_t node, GripPart part, double x, double y);
};

// A finite decimal number, or "\"<text>\" is not a number.".
std::expected<double, std::string> parse_number(std::string_view text);

// Whether a point lies in a stretch frame: two points are a box, three or more a polygon whose
// edges count as inside; fewer than two points hold everything.
bool frame_contains(const std::vector<Vec2>& frame, Vec2 p);
std::vector<std::int32_t> frame_vertex_indices(const std::vector<Vec2>& frame, const std::vector<Vec2>& points);

// The element tag of an entity's extended data ("AcDbBlockRepETag" then a 1071 group).
std::optional<std::int64_t> element_tag(const std::vector<RawTag>& xdata);
// (correspondence key, handle) for every entity of the block in store order.
std::vector<std::pair<std::int64_t, Handle>> element_tag_keys(const Drawing& drawing, const Block& block);

}  // namespace doc
