#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/blocks/wildcard.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::Drawing& dwg(const Session& s) { return test::drawing(s); }

doc::Attrib attdef(const char* tag, const char* value, double x) {
  doc::Attrib a;
  a.tag = tag;
  a.text.value = value;
  a.text.insert = {x, 0, 0};
  a.text.height = 2.5;
  return a;
}

// A block DOOR made from a line and two attribute definitions (TAG1 and NUM, both at the origin row).
void define_door(Session& s) {
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto t1 = test::add(s, attdef("TAG1", "default1", 1));
  const auto num = test::add(s, attdef("NUM", "0", 2));
  auto r = s.run_command("block", Json{{"name", "DOOR"},
                                       {"base", Json::array({0, 0})},
                                       {"handles", Json::array({line.to_hex(), t1.to_hex(), num.to_hex()})},
                                       {"keep", "retain"}});
  ASSERT_TRUE(r) << r.error().fmt();
}

const doc::Insert& insert_of(const Session& s, const Json& result) {
  return std::get<doc::Insert>(dwg(s).entity(*ops::handle_value(result["handle"]))->kind);
}

}  // namespace

TEST(Wildcard, Patterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const std::vector<Case> cases = {
      {"*", "", true},        {"*", "anything", true}, {"", "", true},          {"", "a", false},
      {"A#", "a7", true},     {"A#", "ab", false},     {"A#", "a#", false},     {"*door*", "FrontDOORx", true},
      {"d?or", "DOOR", true}, {"d?or", "dor", false},  {"d?or", "doors", false}, {"a,b", "a,b", true},
      {"a,b", "a", false},    {"MAUER\xC3\x84", "mauer\xC3\xA4", true}};
  for (const auto& c : cases) EXPECT_EQ(blocks::wildcard_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

TEST(Blocks, SymbolNamesAndAttributeValueArguments) {
  EXPECT_TRUE(blocks::valid_symbol_name(std::string(255, 'x')));
  EXPECT_FALSE(blocks::valid_symbol_name(std::string(256, 'x')));
  EXPECT_TRUE(blocks::valid_symbol_name(" Door "));
  EXPECT_FALSE(blocks::valid_symbol_name("  "));
  EXPECT_FALSE(blocks::valid_symbol_name("*U1"));
  EXPECT_FALSE(blocks::valid_symbol_name("a,b"));

  const Json v = Json::parse(R"({"Door": "x", "DOOR": "y", "flag": true, "n": 12, "r": 2.0, "nul": null, "e": ""})");
  EXPECT_EQ(blocks::attrib_value_arg(v, "DOOR"), "y");
  EXPECT_EQ(blocks::attrib_value_arg(v, "door"), "y");
  EXPECT_EQ(blocks::attrib_value_arg(v, "FLAG"), "true");
  EXPECT_EQ(blocks::attrib_value_arg(v, "n"), "12");
  EXPECT_EQ(blocks::attrib_value_arg(v, "r"), "2.0");
  EXPECT_EQ(blocks::attrib_value_arg(v, "nul"), std::nullopt);
  EXPECT_EQ(blocks::attrib_value_arg(v, "e"), "");
  EXPECT_EQ(blocks::attrib_value_arg(v, "zz"), std::nullopt);
}

TEST(Blocks, DefineConvertsRetainsOrDeletesAndRefusesBadRequests) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  auto r = s.run_command("block", Json{{"name", "A"}, {"base", "5,5"}, {"handles", Json::array({a.to_hex()})}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["block"], "A");
  EXPECT_FALSE(dwg(s).entity(a));
  const auto ref = *ops::handle_value((*r)["insert"]);
  EXPECT_EQ(std::get<doc::Insert>(dwg(s).entity(ref)->kind).insert, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(dwg(s).block("A")->base, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(s.current()->undo.back().label, "Block");

  // A reference of A inside B, then defining "a" from a reference of B, would make A contain itself.
  auto b = s.run_command("block", Json{{"name", "B"}, {"handles", Json::array({ref.to_hex()})}});
  ASSERT_TRUE(b);
  const auto b_ref = (*b)["insert"].get<std::string>();
  struct Case {
    Json args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {Json{{"name", "a"}, {"handles", Json::array({b_ref})}}, "invalid parameters for `block`: Block \"a\" references itself."},
      {Json{{"name", "C"}, {"handles", Json::array({"FFFF"})}}, "invalid parameters for `block`: no objects selected"},
      {Json{{"name", "a|b"}, {"handles", Json::array({b_ref})}}, "invalid parameters for `block`: invalid block name"},
      {Json{{"handles", Json::array({b_ref})}}, "invalid parameters for `block`: `name` is required"},
      {Json{{"name", "C"}, {"handles", Json::array({b_ref})}, {"keep", "Move\n"}},
       "invalid parameters for `block`: `keep` must be \"convert\", \"retain\" or \"delete\", not \"Move\\n\""},
      {Json{{"name", "C"}, {"handles", Json::array({b_ref})}, {"description", "two\nlines"}},
       "invalid parameters for `block`: the description must be one line"},
  };
  for (const auto& c : cases) {
    auto e = s.run_command("block", c.args);
    ASSERT_FALSE(e) << c.args.dump();
    EXPECT_EQ(e.error().fmt(), c.error);
  }
  EXPECT_TRUE(dwg(s).entity(*ops::handle_value(Json(b_ref))));

  const auto l = test::add(s, doc::Line{{0, 0, 0}, {2, 0, 0}});
  auto kept = s.run_command("block", Json{{"name", "b"}, {"handles", Json::array({l.to_hex()})}, {"keep", " Retain "}});
  ASSERT_TRUE(kept);
  EXPECT_TRUE((*kept)["insert"].is_null());
  EXPECT_TRUE(dwg(s).entity(l));
  EXPECT_TRUE(dwg(s).blocks.contains("B"));
  EXPECT_FALSE(dwg(s).blocks.contains("b"));
  auto dash = s.run_command("-block", Json{{"name", "D"}, {"handles", Json::array({l.to_hex()})}});
  ASSERT_TRUE(dash);
  EXPECT_FALSE(dwg(s).entity(l));
}

TEST(Blocks, InsertFillsAttributesAndReportsUnknownTags) {
  Session s = test::session_with_drawing();
  define_door(s);
  auto r = s.run_command("insert", Json::parse(R"({"name": "door", "at": [100, 50], "scale": [2, 3], "rotation": 90,
                                                   "attribs": {"tag1": "Front", "NUM": 7, "NOPE": "x"}})"));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["unknownTags"], Json::array({"NOPE"}));
  const doc::Insert& ins = insert_of(s, *r);
  EXPECT_EQ(ins.block, "DOOR");
  EXPECT_EQ(ins.scale, (geom::Vec3{2, 3, 2}));
  ASSERT_EQ(ins.attribs.size(), 2u);
  EXPECT_EQ(ins.attribs[0].tag, "TAG1");
  EXPECT_EQ(ins.attribs[0].text.value, "Front");
  EXPECT_EQ(ins.attribs[1].text.value, "7");
  // TAG1 sits at block x = 1: scaled by 2 and turned 90 degrees it lands 2 units above the insertion point.
  EXPECT_NEAR(ins.attribs[0].text.insert.x, 100.0, 1e-9);
  EXPECT_NEAR(ins.attribs[0].text.insert.y, 52.0, 1e-9);
  EXPECT_EQ(s.current()->undo.back().label, "Insert");

  struct Case {
    const char* op;
    const char* args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"insert", R"({"name": "WINDOW", "at": [0, 0]})", "Block \"WINDOW\" not found."},
      {"insert", R"({"at": [0, 0]})", "invalid parameters for `insert`: `name` is required"},
      {"insert", R"({"name": "DOOR"})", "invalid parameters for `insert`: `at` ([x, y]) is required"},
      {"insert", R"({"name": "DOOR", "at": [0, 0], "scale": 0})", "invalid parameters for `insert`: scale cannot be 0"},
      {"insert", R"({"name": "DOOR", "at": [0, 0], "scale": [2]})", "invalid parameters for `insert`: `scale` must be a number or [x, y]"},
      {"minsert", R"({"name": "DOOR", "at": [0, 0], "rows": 32768})",
       "invalid parameters for `minsert`: `rows` must be an integer between 1 and 32767"},
      {"minsert", R"({"name": "DOOR", "at": [0, 0], "columns": 2.5})",
       "invalid parameters for `minsert`: `columns` must be an integer between 1 and 32767"},
      {"minsert", R"({"name": "DOOR", "at": [0, 0], "rowSpacing": "5"})", "invalid parameters for `minsert`: `rowSpacing` must be a number"},
  };
  const std::size_t before = dwg(s).model.size();
  for (const auto& c : cases) {
    auto e = s.run_command(c.op, Json::parse(c.args));
    ASSERT_FALSE(e) << c.args;
    EXPECT_EQ(e.error().fmt(), c.error);
  }
  EXPECT_EQ(dwg(s).model.size(), before);

  auto grid = s.run_command("minsert", Json::parse(R"({"name": "DOOR", "at": [0, 0], "rows": 1, "rowSpacing": 5,
                                                      "columns": 3, "columnSpacing": 12, "scale": "2"})"));
  ASSERT_TRUE(grid);
  const doc::Insert& g = insert_of(s, *grid);
  EXPECT_EQ(g.rows, 1u);
  EXPECT_EQ(g.row_spacing, 0.0);
  EXPECT_EQ(g.cols, 3u);
  EXPECT_EQ(g.col_spacing, 12.0);
  EXPECT_EQ(g.scale.x, 1.0);
  EXPECT_EQ(g.attribs[0].text.value, "default1");
}

TEST(Blocks, AttsyncFollowsTheDefinitionsAndKeepsValues) {
  Session s = test::session_with_drawing();
  define_door(s);
  auto r = s.run_command("insert", Json::parse(R"({"name": "DOOR", "at": [0, 0], "attribs": {"NUM": "42"}})"));
  ASSERT_TRUE(r);
  // Redefine DOOR with NUM and a new ROOM definition; TAG1 goes away.
  const auto num = test::add(s, attdef("num", "0", 2));
  const auto room = test::add(s, attdef("ROOM", "R1", 3));
  ASSERT_TRUE(s.run_command("block", Json{{"name", "Door"}, {"handles", Json::array({num.to_hex(), room.to_hex()})}}));
  auto sync = s.run_command("attsync", Json{{"handle", (*r)["handle"]}});
  ASSERT_TRUE(sync) << sync.error().fmt();
  EXPECT_EQ(*sync, Json::parse(R"({"block": "DOOR", "references": 2})"));
  const doc::Insert& ins = insert_of(s, *r);
  ASSERT_EQ(ins.attribs.size(), 2u);
  EXPECT_EQ(ins.attribs[0].tag, "num");
  EXPECT_EQ(ins.attribs[0].text.value, "42");
  EXPECT_EQ(ins.attribs[1].text.value, "R1");
  EXPECT_EQ(blocks::block_references(dwg(s), "door").size(), 2u);

  auto bad = s.run_command("attsync", Json{{"name", "NOPE"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().fmt(), "Block \"NOPE\" not found.");
}

TEST(Blocks, TypedCommandsRunFromAScript) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, attdef("TAG1", "default1", 1));
  ASSERT_TRUE(s.run_script("-block\nDOOR\n0,0\nall\n\ninsert\nDOOR\n20,0\n2\n0\nMain entrance\nminsert\nDOOR\n0,40\n1\n0\n2\n3\n10\n15\n\n"))
      << s.history.back();
  const auto refs = blocks::block_references(dwg(s), "DOOR");
  ASSERT_EQ(refs.size(), 2u);
  const auto first = std::get<doc::Insert>(dwg(s).entity(refs[0].handle)->kind);
  EXPECT_EQ(first.attribs[0].text.value, "Main entrance");
  EXPECT_EQ(first.scale.x, 2.0);
  const auto grid = std::get<doc::Insert>(dwg(s).entity(refs[1].handle)->kind);
  EXPECT_EQ(grid.rows, 2u);
  EXPECT_EQ(grid.cols, 3u);
  EXPECT_EQ(grid.row_spacing, 10.0);
  EXPECT_EQ(grid.col_spacing, 15.0);
  EXPECT_EQ(grid.attribs[0].text.value, "default1");
  EXPECT_EQ(dwg(s).header.text_or("INSNAME", ""), "DOOR");

  const std::size_t from = s.history.size();
  // A missing block is refused at its prompt, which asks again.
  (void)s.run_script("insert\nWINDOW\n");
  s.cancel_command();
  const auto printed = test::printed_since(s, from);
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Block \"WINDOW\" not found."), printed.end());
}

TEST(Blocks, AttdefPlacesDefinitionsAndRefusesBadArguments) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("attdef", Json::parse(R"({"tag": "Part_No", "at": [1, 2], "justify": " tr ", "height": 3})"));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& a = std::get<doc::Attrib>(dwg(s).entity(*ops::handle_value((*r)["handle"]))->kind);
  EXPECT_EQ(a.tag, "PART_NO");
  EXPECT_EQ(a.prompt, "Part_No");
  EXPECT_EQ(a.text.halign, doc::HAlign::Right);
  EXPECT_EQ(a.text.valign, doc::VAlign::Top);
  EXPECT_EQ(a.text.align_pt, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(a.text.height, 3.0);

  struct Case {
    const char* args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"({"tag": "A B", "at": [0, 0]})", "tag must be non-empty without spaces"},
      {R"({"tag": "A"})", "`at` ([x, y]) is required"},
      {R"({"tag": "A", "at": [0, 0], "justify": "fit"})",
       "Align and Fit need two points, which attdef doesn't take yet; use L, C, R, M or TL \xE2\x80\xA6 BR"},
      {R"({"tag": "A", "at": [0, 0], "justify": "XY"})", "unknown justification"},
      {R"({"tag": "A", "at": [0, 0], "justify": 3})", "`justify` must be a string, got 3"},
      {R"({"tag": "A", "at": [0, 0], "style": "Fancy"})", "no text style \"Fancy\""},
  };
  for (const auto& c : cases) {
    auto e = s.run_command("attdef", Json::parse(c.args));
    ASSERT_FALSE(e) << c.args;
    EXPECT_EQ(e.error().text, c.error);
  }
}

TEST(Blocks, ListingsCountUsesAndBasePoint) {
  Session s = test::session_with_drawing();
  define_door(s);
  ASSERT_TRUE(s.run_command("insert", Json::parse(R"({"name": "door", "at": [0, 0]})")));
  ASSERT_TRUE(s.run_command("insert", Json::parse(R"({"name": "DOOR", "at": [5, 0]})")));
  auto list = s.run_command("blocks.list", nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["blocks"], Json::parse(R"([{"name": "DOOR", "entities": 3, "base": [0.0, 0.0], "description": "",
                                               "dynamic": false}])"));
  auto palette = s.run_command("blockspalette", nullptr);
  ASSERT_TRUE(palette);
  EXPECT_EQ((*palette)["blocks"][0]["references"], 2);
  auto quiet = s.run_command("blockspalette", Json{{"references", false}});
  EXPECT_FALSE((*quiet)["blocks"][0].contains("references"));
  ASSERT_TRUE(s.run_command("base", Json::parse(R"({"at": [1, 2]})")));
  EXPECT_EQ(*dwg(s).header.get("INSBASE")->if_point(), (geom::Vec3{1, 2, 0}));
}

TEST(Blocks, AttributeValueEdits) {
  Session s = test::session_with_drawing();
  define_door(s);
  auto r = s.run_command("insert", Json::parse(R"({"name": "DOOR", "at": [0, 0], "attribs": {"TAG1": "Abc A", "NUM": ""}})"));
  ASSERT_TRUE(r);
  const std::string h = (*r)["handle"];
  auto set = s.run_command("attedit", Json::parse(R"({"handle": ")" + h + R"(", "values": {"tag1": 5, "Nope": "x", "num": null}})"));
  ASSERT_TRUE(set) << set.error().fmt();
  EXPECT_EQ(*set, Json::parse(R"({"changed": 1, "unknownTags": ["Nope"]})"));
  EXPECT_EQ(insert_of(s, *r).attribs[0].text.value, "5");

  ASSERT_TRUE(s.run_command("attedit", Json::parse(R"({"handle": ")" + h + R"(", "values": {"TAG1": "Abc A"}})")));
  auto glob = s.run_command("-attedit", Json::parse(R"({"find": "A", "tag": "tag#, tag?"})"));
  ASSERT_TRUE(glob);
  EXPECT_EQ((*glob)["changed"], 1);
  EXPECT_EQ(insert_of(s, *r).attribs[0].text.value, "bc ");
  auto empty = s.run_command("-attedit", Json::parse(R"({"find": "x", "value": "\\"})"));
  EXPECT_EQ((*empty)["changed"], 0);
  EXPECT_TRUE(blocks::patterns_match(" \\ , X* ", ""));
  EXPECT_TRUE(blocks::patterns_match(" \\ , X* ", "xylo"));
  EXPECT_FALSE(blocks::patterns_match("", "a"));
  auto bad = s.run_command("-attedit", Json::parse(R"({"find": ""})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "`find` (a non-empty string) is required");
}

TEST(Blocks, AttributeDisplayMode) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("attdisp", Json::parse(R"({"mode": " ON "})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Json::parse(R"({"attmode": 2})"));
  for (const char* bad : {R"({"mode": "o"})", R"({"mode": 1})", "{}"}) {
    auto e = s.run_command("attdisp", Json::parse(bad));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().text, "`mode` (\"normal\", \"on\" or \"off\") is required");
  }
  ASSERT_TRUE(s.run_command("attdisp.off", nullptr));
  EXPECT_EQ(s.current_prompt().has_value(), false);
  ASSERT_TRUE(s.run_script("attdisp\nnormal\n"));
  EXPECT_EQ(*dwg(s).header.get("ATTMODE")->as_int(), 1);
  EXPECT_EQ(s.current()->undo.back().label, "Attdisp");
}
