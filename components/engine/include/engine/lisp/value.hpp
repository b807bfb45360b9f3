#pragma once
// The LISP interpreter's values, as far as the session hands them over.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.hpp"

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

}  // namespace engine::lisp
