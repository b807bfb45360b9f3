#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/array_contents.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

std::vector<doc::Entity> pieces_of(const doc::Drawing& d, doc::EntityKind kind, doc::Common common = {}) {
  auto r = explode::explode_entity(d, doc::Entity{doc::Handle{}, std::move(common), std::move(kind)});
  return r ? *r : std::vector<doc::Entity>{};
}

template <class K>
std::size_t count_of(const std::vector<doc::Entity>& pieces) {
  std::size_t n = 0;
  for (const auto& p : pieces) n += std::holds_alternative<K>(p.kind) ? 1 : 0;
  return n;
}

doc::Drawing with_block(doc::EntityKind kind, doc::Common common) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Block b = doc::Block::new_("B");
  b.entities.insert(doc::Entity{doc::Handle{0x500}, std::move(common), std::move(kind)});
  d.blocks.emplace("B", std::make_shared<doc::Block>(std::move(b)));
  return d;
}

}  // namespace

TEST(Explode, PolylinesBreakIntoLinesAndArcs) {
  const doc::Drawing d = doc::Drawing::new_();
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 1.0}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  pl.closed = true;
  pl.const_width = 0.5;
  auto pieces = pieces_of(d, pl);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(count_of<doc::Arc>(pieces), 1u);
  EXPECT_EQ(count_of<doc::Line>(pieces), 3u);
  const auto& arc = std::get<doc::Arc>(pieces[0].kind);
  EXPECT_NEAR(arc.center.x, 1, 1e-12);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  pl.closed = false;
  EXPECT_EQ(pieces_of(d, pl).size(), 3u);
  // Every segment of zero length: nothing at all.
  doc::LwPolyline dot;
  dot.vertices = {{{1, 1}}, {{1, 1}}};
  auto none = explode::explode_entity(d, doc::Entity{{}, {}, dot});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  doc::Polyline3d p3;
  p3.points = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
  p3.closed = true;
  auto lines = pieces_of(d, p3);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(std::get<doc::Line>(lines[3].kind), (doc::Line{{0, 1, 4}, {0, 0, 1}}));
  // Kinds that are already simple are left alone.
  EXPECT_FALSE(explode::explode_entity(d, doc::Entity{{}, {}, doc::Circle{{0, 0, 0}, 1}}));
}

TEST(Explode, MtextGivesOneTextPerLine) {
  const doc::Drawing d = doc::Drawing::new_();
  doc::MText m;
  m.height = 2.5;
  m.contents = "{\\fArial|b1;First}\\PSecond~part";
  auto texts = pieces_of(d, m);
  ASSERT_EQ(texts.size(), 2u);
  const auto& a = std::get<doc::Text>(texts[0].kind);
  const auto& b = std::get<doc::Text>(texts[1].kind);
  EXPECT_EQ(a.value, "First");
  EXPECT_EQ(b.value, "Second part");
  EXPECT_NEAR(a.insert.y, -2.5, 1e-12);
  EXPECT_NEAR(b.insert.y, -2.5 * (1 + 5.0 / 3.0), 1e-12);
  EXPECT_NEAR(b.insert.x, 0, 1e-12);
  m.contents = "Only\\P";
  texts = pieces_of(d, m);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(std::get<doc::Text>(texts[1].kind).value, "");
}

TEST(Explode, BlockReferencesTakeTheirPlacementAndProperties) {
  doc::Common inner;
  inner.color = doc::Color::by_block();
  doc::Common outer;
  outer.layer = "Walls";
  outer.color = doc::Color::from_index(1);
  const doc::Drawing d = with_block(doc::Circle{{0, 0, 0}, 1}, inner);
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {10, 0, 0};
  ins.scale = {2, 1, 1};
  auto stretched = pieces_of(d, ins, outer);
  ASSERT_EQ(stretched.size(), 1u);
  const auto& el = std::get<doc::Ellipse>(stretched[0].kind);
  EXPECT_NEAR(std::hypot(el.major.x, el.major.y), 2, 1e-12);
  EXPECT_NEAR(el.ratio, 0.5, 1e-12);
  EXPECT_NEAR(el.center.x, 10, 1e-12);
  EXPECT_EQ(stretched[0].common.layer, "Walls");
  EXPECT_EQ(stretched[0].common.color, doc::Color::from_index(1));

  ins.scale = {2, 2, 1};
  auto uniform = pieces_of(d, ins, outer);
  ASSERT_EQ(uniform.size(), 1u);
  EXPECT_NEAR(std::get<doc::Circle>(uniform[0].kind).radius, 2, 1e-12);

  doc::Common own;
  own.layer = "A";
  own.linetype = "ByBlock";
  const doc::Drawing d2 = with_block(doc::Line{{0, 0, 0}, {1, 0, 0}}, own);
  auto kept = pieces_of(d2, ins, outer);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].common.layer, "A");
  EXPECT_EQ(kept[0].common.linetype, "ByBlock");

  ins.block = "Missing";
  EXPECT_FALSE(explode::explode_entity(d, doc::Entity{{}, outer, ins}));
}

TEST(Explode, OperationReplacesObjectsAndSkipsMinserts) {
  Session s = test::session_with_drawing();
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}};
  const auto h = test::add(s, pl);
  s.set_selection({h});
  auto r = s.run_command("explode", Json::object());
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_FALSE(test::drawing(s).entity(h));
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_EQ(s.current()->undo.back().label, "Explode");

  // Two minserts and a line: two messages, nothing exploded.
  doc::Insert m;
  m.block = "B";
  m.cols = 2;
  const auto m1 = test::add(s, m);
  const auto m2 = test::add(s, m);
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const std::size_t from = s.history.size();
  r = s.run_command("explode", Json{{"handles", {m1.to_hex(), m2.to_hex(), line.to_hex()}}});
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["handles"].empty());
  EXPECT_EQ(test::printed_since(s, from), (std::vector<std::string>{"The object is minserted.", "The object is minserted."}));
  EXPECT_TRUE(test::drawing(s).entity(line));

  EXPECT_EQ(*s.run_command("explode", Json::object()), Json::parse(R"({"handles": []})"));
  EXPECT_EQ(explode::explode_by_handle(s, doc::Handle{0xFFFF}).error().fmt(), "no such object");
}

TEST(Explode, TypedCommandAndAliasExplodeTheSelection) {
  Session s = test::session_with_drawing();
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}};
  const auto a = test::add(s, pl);
  const auto b = test::add(s, pl);
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("x"));  // pick-first selection: runs at once
  EXPECT_FALSE(test::drawing(s).entity(a));
  EXPECT_FALSE(s.active_command);

  const std::size_t steps = s.current()->undo.size();
  ASSERT_TRUE(s.submit_line("EXPLODE"));
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(s.current_prompt()->message, "Select objects");
  ASSERT_TRUE(s.input_line(input::Handles{{b}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_FALSE(test::drawing(s).entity(b));
  EXPECT_EQ(s.current()->undo.size(), steps + 1);  // one undo step for the whole command
}

TEST(Explode, ArraysRegionsAndHelixes) {
  Session s = test::session_with_drawing();
  {
    doc::Drawing& d = **s.active_document_mut();
    doc::Block src = doc::Block::new_("S");
    doc::Common byblock;
    byblock.color = doc::Color::by_block();
    src.entities.insert(doc::Entity{d.next_handle(), byblock, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    d.handle_seed = d.next_handle().value + 1;
    d.blocks["S"] = std::make_shared<const doc::Block>(std::move(src));
    doc::ArrayParams p;
    p.source = "S";
    p.kind = doc::RectArray{3, 1, 10, 0, 0, 0};
    doc::Block arr = doc::Block::new_("*U1");
    auto items = doc::item_entities(p, d);
    for (auto& e : *items) arr.entities.insert(std::move(e));
    arr.array = p;
    d.blocks["*U1"] = std::make_shared<const doc::Block>(std::move(arr));
  }
  doc::Common red;
  red.color = doc::Color::from_index(1);
  const auto array = *s.add_entity_in_space(std::nullopt, red, doc::Insert{"*U1", {100, 0, 0}});
  const auto region = test::add(s, doc::Region{{doc::HatchLoop{{{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}, {{0, 1}, 0, 0, 0}}, true, {}}}});
  const auto helix = test::add(s, doc::Helix{});
  auto r = s.run_command("explode", Json{{"handles", {array.to_hex(), region.to_hex(), helix.to_hex()}}});
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 3u + 4u + 1u);
  std::vector<double> starts;
  std::size_t lines = 0, splines = 0;
  for (const auto& e : test::drawing(s).model) {
    if (const auto* l = doc::kind_as<doc::Line>(*e)) {
      ++lines;
      if (e->common.color == red.color) starts.push_back(l->a.x);
    }
    splines += doc::kind_as<doc::Spline>(*e) != nullptr;
  }
  EXPECT_EQ(lines, 7u);
  EXPECT_EQ(splines, 1u);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<double>{100, 110, 120}));
}
