#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using test::error_of;
using test::run;

namespace {

void add_block(Session& s, const char* name, std::vector<doc::EntityKind> kinds) {
  doc::Drawing& d = doc::make_mut(s.current()->drawing);
  doc::Block b = doc::Block::new_(name);
  std::uint64_t h = 0xA000 + d.blocks.size() * 0x10;
  for (auto& k : kinds) b.entities.insert(doc::Entity{doc::Handle{h++}, doc::Common{}, std::move(k)});
  d.blocks[name] = std::make_shared<doc::Block>(std::move(b));
}

doc::Insert ref(const char* block, doc::Vec3 at, double rotation = 0, double scale = 1) {
  doc::Insert i;
  i.block = block;
  i.insert = at;
  i.rotation = rotation;
  i.scale = {scale, scale, 1};
  return i;
}

const doc::Line& line_at(const Session& s, const Json& hex) {
  return std::get<doc::Line>(test::drawing(s).entity(*doc::Handle::parse_hex(hex.get<std::string>()))->kind);
}

void expect_line(const doc::Line& l, doc::Vec3 a, doc::Vec3 b) {
  EXPECT_NEAR(l.a.x, a.x, 1e-9);
  EXPECT_NEAR(l.a.y, a.y, 1e-9);
  EXPECT_NEAR(l.b.x, b.x, 1e-9);
  EXPECT_NEAR(l.b.y, b.y, 1e-9);
}

}  // namespace

TEST(Ncopy, CopiesNestedObjectsWhereTheReferenceShowsThem) {
  Session s = test::session_with_drawing();
  add_block(s, "Inner", {doc::Line{{0, 0, 0}, {0, 1, 0}}});
  doc::Attrib tag;
  add_block(s, "Outer", {doc::Line{{0, 0, 0}, {1, 0, 0}}, ref("Inner", {5, 0, 0}), tag});
  const std::string r = test::add(s, ref("Outer", {10, 0, 0}, M_PI / 2, 2)).to_hex();

  const Json all = run(s, "ncopy", Json{{"handle", r}}.dump().c_str());
  ASSERT_EQ(all["handles"].size(), 2u);
  expect_line(line_at(s, all["handles"][0]), {10, 0, 0}, {10, 2, 0});
  expect_line(line_at(s, all["handles"][1]), {10, 10, 0}, {8, 10, 0});

  const Json one = run(s, "ncopy", Json{{"handle", r}, {"pick", {9, 10}}, {"delta", {5, 0}}, {"from", {0, 0}}, {"to", {0, 9}}}.dump().c_str());
  ASSERT_EQ(one["handles"].size(), 1u);
  expect_line(line_at(s, one["handles"][0]), {15, 10, 0}, {13, 10, 0});
  const Json stay = run(s, "ncopy", Json{{"handle", r}, {"pick", {10, 1}}, {"from", {3, 3}}}.dump().c_str());
  expect_line(line_at(s, stay["handles"][0]), {10, 0, 0}, {10, 2, 0});

  const std::string plain = test::add(s, doc::Line{}).to_hex();
  EXPECT_EQ(error_of(s, "ncopy", Json{{"handle", plain}}.dump().c_str()), "Select a block reference.");
  add_block(s, "Empty", {});
  const std::string empty = test::add(s, ref("Empty", {0, 0, 0})).to_hex();
  EXPECT_EQ(error_of(s, "ncopy", Json{{"handle", empty}}.dump().c_str()), "The block reference has no nested objects.");
  EXPECT_EQ(error_of(s, "ncopy", R"({"handles": []})"), "invalid parameters for `ncopy`: `handle` (block reference) is required");
}

TEST(Ncopy, InteractivePickThenBasePoint) {
  Session s = test::session_with_drawing();
  add_block(s, "B", {doc::Line{{0, 0, 0}, {4, 0, 0}}});
  test::add(s, ref("B", {0, 0, 0}));
  const std::size_t before = test::drawing(s).model.count();
  ASSERT_TRUE(s.submit_line("ncopy"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);

  ASSERT_TRUE(s.submit_line("ncopy"));
  ASSERT_TRUE(s.input_line(input::Point{{2, 0}}));
  EXPECT_EQ(s.history.back(), "Nested object: Line");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.prompt_text(), "NCOPY Specify base point or [Displacement/Multiple] <Displacement>:");
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  ASSERT_EQ(test::drawing(s).model.count(), before + 1);
  doc::EntityPtr last;
  for (const auto& e : test::drawing(s).model) last = e;
  expect_line(std::get<doc::Line>(last->kind), {1, 1, 0}, {5, 1, 0});
  EXPECT_EQ(s.current()->undo.back().label, "Copy Nested Objects");
}
