#include "engine/lisp/value.hpp"

namespace engine::lisp {

bool operator==(const List& a, const List& b) { return a.items == b.items; }

LispValue list_from_vec(std::vector<LispValue> items) { return List{std::move(items)}; }

}  // namespace engine::lisp
