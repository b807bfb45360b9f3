#pragma once
// A block definition: its own entity store and the data of its block record.
#include <cstdint>
#include <optional>
#include <string>

#include "doc/array_params.hpp"
#include "doc/store.hpp"

namespace doc {

struct Block {
  std::string name;  // a leading "*" marks an anonymous block
  std::string description;
  Vec3 base;
  bool annotative = false;
  bool xref_overlay = false;
  std::uint8_t xref_status = 0;
  bool anonymous = false;
  std::optional<std::string> xref_path;  // present exactly for an external reference
  bool explodable = true;
  std::uint8_t units = 0;  // insertion units, 0 = unitless
  std::optional<ArrayParams> array;
  EntityStore entities;

  // An empty, explodable, unitless block at the origin; anonymous when the name starts with "*".
  static Block new_(std::string name);
};

}  // namespace doc
