#include "engine/lisp/value.hpp"

#include <fmt/format.h>

#include "doc/entity_kinds.hpp"

namespace engine::lisp {

bool operator==(const List& a, const List& b) { return a.items == b.items; }

LispValue list_from_vec(std::vector<LispValue> items) { return List{std::move(items)}; }

namespace {

std::optional<double> number(const LispValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::nullopt;
}

}  // namespace

std::optional<geom::Vec3> to_point(const LispValue& value) {
  const auto* l = std::get_if<List>(&value);
  if (!l || l->items.size() < 2 || l->items.size() > 3) return std::nullopt;
  geom::Vec3 p;
  double* out[] = {&p.x, &p.y, &p.z};
  for (std::size_t i = 0; i < l->items.size(); ++i) {
    const auto n = number(l->items[i]);
    if (!n) return std::nullopt;
    *out[i] = *n;
  }
  return p;
}

std::string print_form(const LispValue& value) {
  return std::visit(
      doc::overloaded{
          [](const Nil&) -> std::string { return "nil"; },
          [](std::int32_t i) { return std::to_string(i); },
          [](double d) { return fmt::format("{}", d); },
          [](const std::string& s) {
            std::string out = "\"";
            for (const char c : s) {
              if (c == '"' || c == '\\') out += '\\';
              out += c;
            }
            return out + '"';
          },
          [](const Symbol& s) { return s.name; },
          [](const EntityName& e) { return fmt::format("<Entity name: {}>", e.handle.to_hex()); },
          [](const List& l) {
            std::string out = "(";
            for (std::size_t i = 0; i < l.items.size(); ++i) {
              if (i) out += ' ';
              out += print_form(l.items[i]);
            }
            return out + ')';
          },
      },
      value);
}

}  // namespace engine::lisp
