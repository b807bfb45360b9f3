#pragma once
// The parameters, actions and grips of a dynamic block definition, read on demand from the kept
// objects of its evaluation graph, and the parameter values of one reference.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/raw_dxf.hpp"

namespace doc {

struct Drawing;

struct DynamicGrip {
  std::int32_t node = 0;
  Handle handle;
  friend bool operator==(const DynamicGrip&, const DynamicGrip&) = default;
};

// The value set of a linear parameter. Flag bits: 1 minimum, 2 maximum, 4 increment, 8 list.
struct LinearValues {
  std::int32_t flags = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double increment = 0.0;
  std::vector<double> list;
  // Snaps a distance to the list, then the increment, then clamps it to the minimum and maximum.
  static double constrain(const LinearValues& values, double x);
  friend bool operator==(const LinearValues&, const LinearValues&) = default;
};

struct VisibilityState {
  std::string name;
  std::vector<Handle> visible;
  std::vector<Handle> active;
  friend bool operator==(const VisibilityState&, const VisibilityState&) = default;
};

struct TwoPointParam {
  Vec3 base;
  Vec3 end;
  friend bool operator==(const TwoPointParam&, const TwoPointParam&) = default;
};
struct LinearParam : TwoPointParam {
  std::string label;
  std::string description;
  LinearValues values;
  bool from_midpoint = false;
  friend bool operator==(const LinearParam&, const LinearParam&) = default;
};
struct PolarParam : TwoPointParam {};
struct XyParam : TwoPointParam {};
struct RotationParam : TwoPointParam {};
struct AlignmentParam : TwoPointParam {};
struct FlipParam : TwoPointParam {};
struct PointParam {
  Vec3 at;
  std::string label;
  std::string description;
  friend bool operator==(const PointParam&, const PointParam&) = default;
};
struct VisibilityParam {
  Vec3 at;
  std::string label;
  std::string description;
  std::vector<Handle> controlled;
  std::vector<VisibilityState> states;
  friend bool operator==(const VisibilityParam&, const VisibilityParam&) = default;
};
struct LookupParam {
  Vec3 at;
  std::string label;
  std::string description;
  friend bool operator==(const LookupParam&, const LookupParam&) = default;
};
struct BasePointParam {
  Vec3 at;
  friend bool operator==(const BasePointParam&, const BasePointParam&) = default;
};
struct OtherParam {
  std::string dxf_type;  // upper-cased
  friend bool operator==(const OtherParam&, const OtherParam&) = default;
};

using ParameterKind = std::variant<LinearParam, PolarParam, XyParam, RotationParam, AlignmentParam, FlipParam,
                                   PointParam, VisibilityParam, LookupParam, BasePointParam, OtherParam>;

// The two points of a linear, polar, XY, rotation, alignment or flip parameter; null for the others.
inline const TwoPointParam* two_points(const ParameterKind& kind) {
  return std::visit([](const auto& k) -> const TwoPointParam* {
    if constexpr (std::is_base_of_v<TwoPointParam, std::decay_t<decltype(k)>>) return &k;
    return nullptr;
  }, kind);
}

struct DynamicParameter {
  std::int32_t node = 0;
  Handle handle;
  std::string element;
  bool show_properties = false;
  ParameterKind kind;
  std::vector<std::int32_t> grips;
  friend bool operator==(const DynamicParameter&, const DynamicParameter&) = default;
};

// The first parameter with that node, or null.
inline const DynamicParameter* find_parameter(const std::vector<DynamicParameter>& parameters, std::int32_t node) {
  for (const auto& p : parameters) {
    if (p.node == node) return &p;
  }
  return nullptr;
}

struct ActionConnection {
  std::int32_t node = 0;
  std::string name;
  friend bool operator==(const ActionConnection&, const ActionConnection&) = default;
};

struct StretchEntity {
  Handle handle;
  std::vector<std::int32_t> vertices;
  friend bool operator==(const StretchEntity&, const StretchEntity&) = default;
};

struct LookupColumn {
  std::int32_t node = 0;
  std::string property;
  bool lookup = false;
  std::string unmatched;
  friend bool operator==(const LookupColumn&, const LookupColumn&) = default;
};

struct StretchAction {
  std::vector<Vec2> frame;
  std::vector<StretchEntity> vertices;
  double multiplier = 0.0;
  double angle_offset = 0.0;
  friend bool operator==(const StretchAction&, const StretchAction&) = default;
};
struct LookupAction {
  std::vector<LookupColumn> columns;
  std::vector<std::vector<std::string>> rows;
  friend bool operator==(const LookupAction&, const LookupAction&) = default;
};
struct MoveAction {
  double multiplier = 0.0;
  double angle_offset = 0.0;
  friend bool operator==(const MoveAction&, const MoveAction&) = default;
};
struct ScaleAction {
  friend bool operator==(const ScaleAction&, const ScaleAction&) = default;
};
struct RotateAction {
  friend bool operator==(const RotateAction&, const RotateAction&) = default;
};
struct FlipAction {
  friend bool operator==(const FlipAction&, const FlipAction&) = default;
};
struct ArrayAction {
  friend bool operator==(const ArrayAction&, const ArrayAction&) = default;
};
struct PolarStretchAction {
  friend bool operator==(const PolarStretchAction&, const PolarStretchAction&) = default;
};
struct OtherAction {
  std::string dxf_type;  // upper-cased
  friend bool operator==(const OtherAction&, const OtherAction&) = default;
};

using ActionKind = std::variant<StretchAction, LookupAction, MoveAction, ScaleAction, RotateAction, FlipAction,
                                ArrayAction, PolarStretchAction, OtherAction>;

struct DynamicAction {
  std::int32_t node = 0;
  Handle handle;
  std::string name;
  Vec3 at;
  std::vector<Handle> selection;
  std::vector<ActionConnection> connections;  // move and stretch only
  ActionKind kind;
  friend bool operator==(const DynamicAction&, const DynamicAction&) = default;
};

struct DynamicBlockData {
  std::vector<DynamicParameter> parameters;
  std::vector<DynamicAction> actions;
  std::vector<std::string> other;  // type names of the remaining nodes, grips included
  std::vector<DynamicGrip> grips;
  friend bool operator==(const DynamicBlockData&, const DynamicBlockData&) = default;
};

// The definition's parameters and actions; none when the block has no evaluation graph, which is
// exactly when it is not a dynamic block. Reads the kept objects afresh on every call.
std::optional<DynamicBlockData> dynamic_block_data(const Drawing& drawing, std::string_view block_name);

// Kept objects by handle; of several with one handle the last counts.
using ObjectIndex = std::unordered_map<Handle, const RawObject*>;
ObjectIndex object_index(const RawDxf& raw);
// The handle of a kept dictionary's first entry of that name (ASCII case ignored).
std::optional<Handle> dict_entry(const ObjectIndex& index, Handle dictionary, std::string_view name);
// All (name, handle) entries of a dictionary, in tag order; empty when the object is not kept.
std::vector<std::pair<std::string, Handle>> dict_entries(const ObjectIndex& index, Handle dictionary);
std::vector<std::pair<std::string, Handle>> dict_entries(const std::vector<RawTag>& tags);
// The handle after the first entry of that name in a dictionary's tags (ASCII case ignored).
std::optional<Handle> tags_entry(const std::vector<RawTag>& tags, std::string_view name);
// A kept DICTIONARY: 5 handle, 330 owner, 100 "AcDbDictionary", 280 "1", 281 "1", then 3 name and 360 handle per entry.
RawObject make_dictionary(Handle handle, Handle owner, const std::vector<std::pair<std::string, Handle>>& entries);
// Makes copied tags a new object's: its own 5, 330 and 102 groups go, then 330 owner before the
// first subclass marker and 5 handle at the front.
void adopt_tags(std::vector<RawTag>& tags, Handle handle, Handle owner);
// The first (which 0) or second (which 1) point group (codes 10, 20, 30) of a tag list.
std::optional<Vec3> tags_point(const std::vector<RawTag>& tags, int which);

// The value of one parameter of one reference.
struct ParamText {
  std::string value;
  friend bool operator==(const ParamText&, const ParamText&) = default;
};
struct ParamPoint {
  Vec3 at;
  friend bool operator==(const ParamPoint&, const ParamPoint&) = default;
};
struct ParamPoints {
  Vec3 base;
  Vec3 end;
  friend bool operator==(const ParamPoints&, const ParamPoints&) = default;
};
struct ParamValue : std::variant<ParamText, ParamPoint, ParamPoints> {
  using std::variant<ParamText, ParamPoint, ParamPoints>::variant;
  // The value stored in a value record: the first code-1 text, else one or two point groups.
  static std::optional<ParamValue> read_xrecord(const RawObject& record);
  // Stores the value into the tags of a value record, in place.
  static void write_xrecord(std::vector<RawTag>& tags, const ParamValue& value);
};
using ParamValues = std::map<std::int32_t, ParamValue>;

// The definition a reference belongs to and the parameter values it stores.
struct ReferenceState {
  std::string definition;
  ParamValues values;
  friend bool operator==(const ReferenceState&, const ReferenceState&) = default;
};

}  // namespace doc
