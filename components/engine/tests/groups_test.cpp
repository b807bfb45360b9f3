#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
std::string hex(doc::Handle h) { return h.to_hex(); }
std::string error_of(Session& s, const char* op, const Json& args) {
  auto r = s.run_command(op, args);
  return r ? std::string("ok") : r.error().text;
}
}  // namespace

TEST(Groups, CreateNamesAndRefusals) {
  Session s = test::session_with_drawing();
  const auto a = test::add_on_layer(s, "0");
  const auto b = test::add_on_layer(s, "0");
  auto g = s.run_command("group", Json{{"handles", Json::array({hex(a), hex(a), "FFFF"})}});
  ASSERT_TRUE(g) << g.error().fmt();
  EXPECT_EQ(*g, Json::parse(R"({"name": "*A1", "members": 1})"));
  ASSERT_TRUE(s.run_command("group", Json{{"handles", Json::array({hex(b)})}}));
  ASSERT_TRUE(s.run_command("group", Json{{"handles", Json::array({hex(b)})}}));
  ASSERT_TRUE(s.run_command("ungroup", Json{{"name", "*A2"}}));
  auto again = s.run_command("group", Json{{"handles", Json::array({hex(b)})}});
  EXPECT_EQ((*again)["name"], "*A2");
  ASSERT_TRUE(s.run_command("group", Json{{"name", " Doors "}, {"handles", Json::array({hex(a), hex(b)})}}));
  EXPECT_EQ(test::drawing(s).groups.back().name, "Doors");
  EXPECT_EQ(s.current()->undo.back().label, "Group");

  EXPECT_EQ(error_of(s, "group", Json{{"name", "DOORS"}, {"handles", Json::array({hex(a)})}}),
            "a group named \"DOORS\" already exists");
  EXPECT_EQ(error_of(s, "group", Json{{"name", "*A5"}, {"handles", Json::array({hex(a)})}}),
            "\"*A5\" is not a valid group name");
  EXPECT_EQ(error_of(s, "group", Json{{"name", std::string(256, 'g')}, {"handles", Json::array({hex(a)})}}),
            "\"" + std::string(256, 'g') + "\" is not a valid group name");
  EXPECT_EQ(error_of(s, "group", Json{{"handles", Json::array({"FFFF"})}}), "no objects to group");
  EXPECT_EQ(error_of(s, "ungroup", Json{{"name", " , "}}), "the objects are not in a group");
  EXPECT_EQ(error_of(s, "ungroup", Json{{"name", "Nope"}}), "no group named \"Nope\"");
}

TEST(Groups, EditRenameDissolveAndList) {
  Session s = test::session_with_drawing();
  const auto a = test::add_on_layer(s, "0");
  const auto b = test::add_on_layer(s, "0");
  ASSERT_TRUE(s.run_command("group", Json{{"name", "Doors"}, {"handles", Json::array({hex(a)})}}));
  ASSERT_TRUE(s.run_command("group", Json{{"name", "Walls"}, {"handles", Json::array({hex(b)})}}));
  EXPECT_EQ(error_of(s, "groupedit", Json{{"name", "Doors"}, {"add", Json::array({hex(b)})}, {"rename", "walls"}}),
            "\"walls\" is not a valid new group name, or a group of that name exists");
  EXPECT_EQ(test::drawing(s).groups[0].members.size(), 1u);
  EXPECT_EQ(error_of(s, "groupedit", Json{{"name", "Doors"}, {"add", Json::array({"FFFF"})}}),
            "`add`: no object with handle FFFF");
  auto r = s.run_command("groupedit", Json{{"name", "doors"}, {"add", Json::array({hex(b)})}, {"rename", "DOORS"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Json::parse(R"({"name": "DOORS", "members": 2})"));
  auto gone = s.run_command("groupedit", Json{{"name", "Walls"}, {"remove", Json::array({hex(b)})}});
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, Json::parse(R"({"name": "Walls", "members": 0, "deleted": true})"));
  auto list = s.run_command("groups.list", nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["groups"].size(), 1u);
  EXPECT_EQ((*list)["groups"][0]["members"], Json::array({hex(a), hex(b)}));
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(test::drawing(s).groups.size(), 2u);
}

TEST(Groups, TypedGroupAndUngroupCommands) {
  Session s = test::session_with_drawing();
  test::add_on_layer(s, "0");
  test::add_on_layer(s, "0");
  ASSERT_TRUE(s.run_script("group\nName\nDoors\nDescription\nFront doors\nall\n\n"));
  ASSERT_EQ(test::drawing(s).groups.size(), 1u);
  EXPECT_EQ(test::drawing(s).groups[0].name, "Doors");
  EXPECT_EQ(test::drawing(s).groups[0].description, "Front doors");
  EXPECT_EQ(test::drawing(s).groups[0].members.size(), 2u);
  const auto& h = s.history;
  EXPECT_NE(std::find(h.begin(), h.end(), "Group \"Doors\" created with 2 object(s)."), h.end());
  ASSERT_TRUE(s.run_script("ungroup\nName\nnope\ndoors\n"));
  EXPECT_TRUE(test::drawing(s).groups.empty());
  EXPECT_NE(std::find(h.begin(), h.end(), "No group named \"nope\"."), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "Group Doors ungrouped."), h.end());
}
