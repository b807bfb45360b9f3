#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/session.hpp"

namespace engine::test {

// A session with one new drawing open.
inline Session session_with_drawing() {
  Session s;
  s.add_document("Drawing1", doc::Drawing::new_());
  return s;
}

// Adds the geometry to model space with default properties; its handle.
inline doc::Handle add(Session& s, doc::EntityKind kind) {
  auto h = s.add_entity_in_space(std::nullopt, {}, std::move(kind));
  return h ? *h : doc::Handle{};
}

// Adds a unit line on the layer to model space; its handle.
inline doc::Handle add_on_layer(Session& s, const char* layer) {
  doc::Common c;
  c.layer = layer;
  auto h = s.add_entity_in_space(std::nullopt, c, doc::Line{{0, 0, 0}, {1, 0, 0}});
  return h ? *h : doc::Handle{};
}

inline const doc::Drawing& drawing(const Session& s) { return *s.current()->drawing; }

// The history lines printed since `from`.
inline std::vector<std::string> printed_since(const Session& s, std::size_t from) {
  return {s.history.begin() + static_cast<std::ptrdiff_t>(from), s.history.end()};
}

// Runs the catalogue operation, expecting success; its result (null after a failure).
inline nlohmann::ordered_json run(Session& s, const char* id, const char* args) {
  auto r = s.run_command(id, nlohmann::ordered_json::parse(args));
  EXPECT_TRUE(r) << id << " " << args << ": " << (r ? "" : r.error().fmt());
  return r ? *r : nlohmann::ordered_json();
}

// The error text of the catalogue operation, or "(no error)".
inline std::string error_of(Session& s, const char* id, const char* args) {
  auto r = s.run_command(id, nlohmann::ordered_json::parse(args));
  return r ? std::string("(no error)") : r.error().fmt();
}

}  // namespace engine::test
