#pragma once
// The interface every entity kind answers: common properties, bounding box, translation, type name
// and the transform core, with rotations, scalings and mirrors built as matrices on top of the core.
// A view over one entity held for change (`DwgDocument::entity_mut`).
#include <string>
#include <string_view>

#include "corvenna/entities/dwg_entity.hpp"
#include "corvenna/entities/matrix4.hpp"

namespace corvenna {

struct BoundingBox {
  Vector3 min{}, max{};
};

struct CadLineWeight {
  enum class Kind : std::uint16_t { ByLayer, ByBlock, Default, Value };
  Kind kind = Kind::ByLayer;
  std::int16_t value = 0;  // hundredths of a millimetre, for Kind::Value
  friend bool operator==(const CadLineWeight&, const CadLineWeight&) = default;
};

struct CadTransparency {
  enum class Kind : std::uint8_t { ByLayer, ByBlock, Value };
  Kind kind = Kind::ByLayer;
  std::uint8_t value = 0;
  friend bool operator==(const CadTransparency&, const CadTransparency&) = default;
};

class CadEntity {
 public:
  explicit CadEntity(DwgEntity& e) : e_(e) {}

  Handle handle() const { return e_.common.handle; }
  void set_handle(Handle h) { e_.common.handle = h; }
  std::string_view layer() const { return e_.common.layer; }
  void set_layer(std::string layer) { e_.common.layer = std::move(layer); }
  CadColor color() const { return e_.common.color; }
  void set_color(CadColor c) { e_.common.color = c; }
  CadLineWeight line_weight() const;
  void set_line_weight(CadLineWeight w);
  CadTransparency transparency() const;
  void set_transparency(CadTransparency t);
  bool is_invisible() const { return e_.common.invisible; }
  void set_invisible(bool v) { e_.common.invisible = v; }

  // Per kind; kinds without typed geometry give the all-zero box and are not moved.
  BoundingBox bounding_box() const;
  void translate(const Vector3& offset);
  std::string entity_type() const { return e_.entity_type(); }
  // The transform core: applies the matrix to the kind's geometry and releases the kept record.
  void apply_transform(const Matrix4& m);

  void rotate_axis(const Vector3& axis, double angle);
  void rotate_z(const Vector3& center, double angle);
  void rotate_about(const Vector3& center, const Vector3& axis, double angle);
  void rotate_about_line(const Vector3& first, const Vector3& second, double angle);
  void rotate_reference(const Vector3& center, const Vector3& from, const Vector3& to);
  void scale(double f) { apply_transform(Matrix4::scaling({f, f, f})); }
  void scale_xyz(const Vector3& f) { apply_transform(Matrix4::scaling(f)); }
  void scale_about(const Vector3& f, const Vector3& center);
  // Applies the matrix when it is effective (finite and not the identity).
  void transform(const Matrix4& m) {
    if (Matrix4::is_effective(m)) apply_transform(m);
  }
  void mirror_x() { transform(Matrix4::scaling({-1, 1, 1})); }
  void mirror_y() { transform(Matrix4::scaling({1, -1, 1})); }
  void mirror_z() { transform(Matrix4::scaling({1, 1, -1})); }
  void mirror_line(const Vector3& first, const Vector3& second) { transform(Matrix4::mirror_about_line(first, second)); }
  void mirror_plane(const MirrorPlane& p) { transform(Matrix4::mirror_about_plane(p)); }

 private:
  DwgEntity& e_;
};

}  // namespace corvenna
