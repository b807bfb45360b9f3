#pragma once
// The LISP interpreter's values, as far as the session hands them over.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "geom/types.hpp"

namespace engine::lisp {

struct Nil {
  friend bool operator==(const Nil&, const Nil&) = default;
};
struct Symbol {
  std::string name;
  friend bool operator==(const Symbol&, const Symbol&) = default;
};
struct EntityName {
  doc::Handle handle;
  friend bool operator==(const EntityName&, const EntityName&) = default;
};
struct List;

using LispValue = std::variant<Nil, std::int32_t, double, std::string, Symbol, EntityName, List>;

struct List {
  std::vector<LispValue> items;
  friend bool operator==(const List&, const List&);
};

LispValue list_from_vec(std::vector<LispValue> items);

// A list of two or three numbers (integers widened) as (x, y, z); z is 0 for two.
std::optional<geom::Vec3> to_point(const LispValue& value);
// The value as the interpreter prints it: nil, numbers, quoted strings, symbols, entity names, lists.
std::string print_form(const LispValue& value);

}  // namespace engine::lisp
