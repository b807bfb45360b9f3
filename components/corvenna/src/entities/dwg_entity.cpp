#include "corvenna/entities/dwg_entity.hpp"

#include <array>

namespace corvenna {

namespace {
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

constexpr std::array<const char*, 9> kDimensionNames = {
    "DIMENSION_ALIGNED",       "DIMENSION_LINEAR",         "DIMENSION_RADIUS",
    "DIMENSION_DIAMETER",      "DIMENSION_ANGULAR_2LINE",  "DIMENSION_ANGULAR_3POINT",
    "DIMENSION_ORDINATE",      "ARC_DIMENSION",            "LARGE_RADIAL_DIMENSION"};
}  // namespace

std::string DwgEntity::entity_type() const {
  return std::visit(
      overloaded{
          [](const PointEntity&) -> std::string { return "POINT"; },
          [](const LineEntity&) -> std::string { return "LINE"; },
          [](const CircleEntity&) -> std::string { return "CIRCLE"; },
          [](const ArcEntity&) -> std::string { return "ARC"; },
          [](const SolidEntity&) -> std::string { return "SOLID"; },
          [](const Face3dEntity&) -> std::string { return "3DFACE"; },
          [](const RayEntity&) -> std::string { return "RAY"; },
          [](const XLineEntity&) -> std::string { return "XLINE"; },
          [](const LwPolylineEntity&) -> std::string { return "LWPOLYLINE"; },
          [](const TextEntity&) -> std::string { return "TEXT"; },
          [](const InsertEntity& e) -> std::string {
            return e.column_count >= 2 || e.row_count >= 2 || e.multiple ? "MINSERT" : "INSERT";
          },
          [](const PolylineEntity&) -> std::string { return "POLYLINE"; },
          [](const BlockEntity&) -> std::string { return "BLOCK"; },
          [](const EndBlockEntity&) -> std::string { return "ENDBLK"; },
          [](const DimensionEntity& d) -> std::string {
            return d.dim_kind < kDimensionNames.size() ? kDimensionNames[d.dim_kind] : "DIMENSION_LINEAR";
          },
          [](const ModelerEntity& m) -> std::string {
            return m.kind == ModelerKind::Solid3d ? "3DSOLID" : m.kind == ModelerKind::Region ? "REGION" : "BODY";
          },
          [](const UnknownEntity& u) -> std::string { return u.type_name; },
      },
      kind);
}

std::string DwgEntity::dxf_name() const {
  if (std::holds_alternative<DimensionEntity>(kind)) {
    const auto& d = std::get<DimensionEntity>(kind);
    if (d.dim_kind == 7) return "ARC_DIMENSION";
    if (d.dim_kind == 8) return "LARGE_RADIAL_DIMENSION";
    return "DIMENSION";
  }
  if (std::holds_alternative<InsertEntity>(kind)) return "INSERT";
  return entity_type();
}

}  // namespace corvenna
