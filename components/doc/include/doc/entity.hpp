#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

struct Transparency {
  enum class Kind : std::uint8_t { ByLayer, ByBlock, Percent };
  Kind kind = Kind::ByLayer;
  std::uint8_t percent = 0;

  static constexpr Transparency by_layer() { return {}; }
  static constexpr Transparency by_block() { return {Kind::ByBlock, 0}; }
  static constexpr Transparency from_percent(std::uint8_t p) { return {Kind::Percent, p}; }
  // "ByLayer", "ByBlock" or the percentage in decimal.
  std::string label() const;
  friend bool operator==(const Transparency& a, const Transparency& b) {
    return a.kind == b.kind && (a.kind != Kind::Percent || a.percent == b.percent);
  }
};

// One annotation scale such as "1:50" (paper units 1, drawing units 50).
struct AnnoScale {
  std::string name;
  double paper_units = 1.0;
  double drawing_units = 1.0;
  // drawing_units / paper_units when all three are positive and finite, else 1.0.
  double ratio() const;
  friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

// The properties every entity has.
struct Common {
  std::string layer = "0";
  Color color;
  std::string linetype = "ByLayer";
  Lineweight lineweight;
  double ltscale = 1.0;
  Transparency transparency;
  bool visible = true;
  double thickness = 0.0;
  Vec3 extrusion{0.0, 0.0, 1.0};
  std::string plot_style = "ByLayer";
  std::vector<AnnoScale> anno_scales;  // empty: not annotative
  std::vector<RawTag> xdata;

  // Whether the extended data asks an annotative entity to keep its orientation to the paper.
  bool anno_paper_orientation() const;
  friend bool operator==(const Common&, const Common&) = default;
};

struct Entity {
  Handle handle;
  Common common;
  EntityKind kind;
  friend bool operator==(const Entity&, const Entity&) = default;
};

// Entities are stored shared and copied before they change.
using EntityPtr = std::shared_ptr<const Entity>;

template <class T>
const T* kind_as(const Entity& e) {
  return std::get_if<T>(&e.kind);
}

}  // namespace doc
