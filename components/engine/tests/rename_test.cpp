#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/style_refs.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
std::string error_of(const CmdResult<Json>& r) { return r ? std::string() : r.error().fmt(); }
}  // namespace

TEST(Rename, BlocksFollowEverywhere) {
  Session s = test::session_with_drawing();
  doc::Drawing& d = **s.active_document_mut();
  auto door = std::make_shared<doc::Block>(doc::Block::new_("Door"));
  doc::Insert self;
  self.block = "DOOR";
  door->entities.insert(doc::Entity{doc::Handle(0x5000), {}, self});
  d.blocks.emplace("Door", door);
  d.header.set_text("INSNAME", "Door");
  d.dim_styles.front().arrow_block1 = "Door";
  d.dim_styles.front().leader_arrow_block = "Door";
  d.handle_seed = 0x6000;
  doc::Insert ref;
  ref.block = "door";
  const auto model = test::add(s, ref);
  const auto paper = *s.add_entity_in_space(std::string("Layout1"), {}, ref);
  ASSERT_TRUE(s.run_command("rename", {{"table", "block"}, {"from", "DOOR"}, {"to", "Gate"}}));
  const auto& after = test::drawing(s);
  EXPECT_FALSE(after.blocks.contains("Door"));
  ASSERT_TRUE(after.blocks.contains("Gate"));
  EXPECT_EQ(std::get<doc::Insert>(after.entity(model)->kind).block, "Gate");
  EXPECT_EQ(std::get<doc::Insert>(after.entity(paper)->kind).block, "Gate");
  EXPECT_EQ(std::get<doc::Insert>((*after.blocks.at("Gate")->entities.begin())->kind).block, "Gate");
  EXPECT_EQ(after.header.text_or("INSNAME", ""), "Gate");
  EXPECT_EQ(after.dim_styles.front().arrow_block1, "Gate");
  EXPECT_EQ(after.dim_styles.front().leader_arrow_block, "Door");
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "block"}, {"from", "Nope"}, {"to", "X"}})).find("no such block"),
            std::string::npos);
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "tablestyle"}, {"from", "standard"}, {"to", "X"}}))
                .find("the Standard style cannot be renamed"),
            std::string::npos);
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "vport"}, {"from", "*Active"}, {"to", "X"}})).find("no vport `*Active`"),
            std::string::npos);
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "whatever"}, {"from", "a"}, {"to", "b"}})).find("unsupported table"),
            std::string::npos);
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "block"}, {"to", "b"}})).find("`from` is required"), std::string::npos);
}

TEST(Rename, LinetypesAndStyleReferences) {
  Session s = test::session_with_drawing();
  doc::Drawing& d = **s.active_document_mut();
  d.linetypes.push_back(doc::Linetype{});
  d.linetypes.back().name = "Dashed";
  doc::Common c;
  c.linetype = "DASHED";
  const auto l = *s.add_entity_in_space(std::nullopt, c, doc::Line{});
  const auto plain = test::add(s, doc::Line{});
  ASSERT_TRUE(s.run_command("rename", {{"table", "linetype"}, {"from", "dashed"}, {"to", "Dash2"}}));
  EXPECT_EQ(test::drawing(s).entity(l)->common.linetype, "Dash2");
  EXPECT_EQ(test::drawing(s).entity(plain)->common.linetype, "ByLayer");
  EXPECT_NE(error_of(s.run_command("rename", {{"table", "ltype"}, {"from", "Continuous"}, {"to", "X"}}))
                .find("the Continuous linetype cannot be renamed"),
            std::string::npos);

  doc::Insert ins;
  doc::Attrib a1, a2;
  a1.text.style = "notes";
  a2.text.style = "Other";
  ins.attribs = {a1, a2};
  doc::Entity e{doc::Handle(1), {}, ins};
  props::TextStyleRename{"Notes", "Labels"}.apply(e);
  EXPECT_EQ(std::get<doc::Insert>(e.kind).attribs[0].text.style, "Labels");
  EXPECT_EQ(std::get<doc::Insert>(e.kind).attribs[1].text.style, "Other");

  doc::Dimension dim;
  dim.overrides["arrowSize"] = 1.0;
  dim.block = "*D2";
  const auto dh = test::add(s, dim);
  props::DimOverrideUpdate u;
  u.values["textHeight"] = 2.0;
  ASSERT_TRUE(props::apply_dim_overrides(**s.active_document_mut(), dh, u));
  const auto& got = std::get<doc::Dimension>(test::drawing(s).entity(dh)->kind);
  EXPECT_EQ(got.overrides.size(), 2u);
  EXPECT_FALSE(got.block);
  EXPECT_EQ(u.updated, 1u);
  EXPECT_TRUE(props::set_dim_style(**s.active_document_mut(), plain, "X"));
  EXPECT_FALSE(props::set_dim_style(**s.active_document_mut(), doc::Handle(0xFFFFF), "X"));
}

TEST(Rename, Command) {
  Session s = test::session_with_drawing();
  (*s.active_document_mut())->named_views.push_back(doc::NamedView{});
  (*s.active_document_mut())->named_views.back().name = "Front";
  ASSERT_TRUE(s.submit_line("-rename"));
  ASSERT_TRUE(s.input_line(input::Keyword{"Ucs"}));
  ASSERT_TRUE(s.input_line(input::Text{"nothing"}));
  EXPECT_EQ(s.history.back(), "Cannot find UCS \"nothing\".");
  ASSERT_TRUE(s.submit_line("-rename"));
  ASSERT_TRUE(s.input_line(input::Keyword{"LType"}));
  ASSERT_TRUE(s.input_line(input::Text{"continuous"}));
  EXPECT_EQ(s.history.back(), "*Invalid*");
  ASSERT_TRUE(s.submit_line("-rename"));
  ASSERT_TRUE(s.input_line(input::Keyword{"VIew"}));
  ASSERT_TRUE(s.input_line(input::Text{"front"}));
  EXPECT_EQ(s.current_prompt()->message, "Enter new view name");
  ASSERT_TRUE(s.input_line(input::Text{"Back"}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).named_views.back().name, "Back");
}
