// The mlstyle operation: listing, creating, changing, renaming and deleting multiline styles.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/entity/mline.hpp"
#include "doc/mline_style.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

CmdResult<Json> mlstyle(Session& s, const char* args) { return s.run_command("mlstyle", Json::parse(args)); }

std::vector<std::string> names(const Json& listing) {
  std::vector<std::string> out;
  for (const auto& st : listing["styles"]) out.push_back(st["name"]);
  return out;
}

}  // namespace

TEST(MLStyle, CreateChangeListAndNormalise) {
  Session s = test::session_with_drawing();
  auto r = mlstyle(s, "{}");
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["current"], "STANDARD");
  ASSERT_EQ((*r)["styles"].size(), 1u);
  EXPECT_EQ((*r)["styles"][0]["elements"][1]["offset"], -0.5);
  EXPECT_NEAR((*r)["styles"][0]["startCaps"]["angle"].get<double>(), 1.5708, 1e-4);

  r = mlstyle(s, R"({"name": "Wall"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(names(*r), (std::vector<std::string>{"STANDARD", "Wall"}));
  EXPECT_EQ((*r)["current"], "Wall");
  r = mlstyle(s, R"({"name": "WALL", "description": "x", "current": false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(names(*r), (std::vector<std::string>{"STANDARD", "Wall"}));
  EXPECT_EQ((*r)["styles"][1]["description"], "x");

  r = mlstyle(s, R"({"name": "Duct", "elements": [{"offset": -1}, {"offset": 2, "color": "red"}, {"offset": 0.5}],
                     "fill": true, "startCaps": {"angle": 170, "line": true}})");
  ASSERT_TRUE(r) << r.error().fmt();
  const Json& duct = (*r)["styles"][2];
  std::vector<double> offsets;
  for (const auto& e : duct["elements"]) offsets.push_back(e["offset"]);
  EXPECT_EQ(offsets, (std::vector<double>{2, 0.5, -1}));
  EXPECT_FALSE(duct["fill"].is_null());
  EXPECT_TRUE(duct["startCaps"]["line"].get<bool>());
  r = mlstyle(s, R"({"name": "Duct", "fill": false})");
  EXPECT_TRUE((*r)["styles"][2]["fill"].is_null());

  struct Bad {
    const char* args;
    const char* error;
  };
  const std::string sixteen = R"({"offset": 1},)";
  std::string seventeen = R"({"name": "A", "elements": [)";
  for (int i = 0; i < 16; ++i) seventeen += sixteen;
  seventeen += R"({"offset": 1}]})";
  const std::string name_rule = "style names have up to 31 characters and none of <>/\\\":;?*|,=`";
  const std::vector<std::pair<std::string, std::string>> bad = {
      {R"({"name": "A", "elements": []})", "a style has 1 to 16 elements"},
      {seventeen, "a style has 1 to 16 elements"},
      {R"({"name": "A", "elements": [{"offset": "1"}]})", "each element needs a finite `offset`"},
      {R"({"name": "A", "elements": 3})", "`elements` must be an array"},
      {R"({"name": "A", "elements": [{"offset": 1, "color": "nosuch"}]})", "unknown colour \"nosuch\""},
      {R"({"name": "A23456789012345678901234567890123"})", name_rule},
      {R"({"name": "A:B"})", name_rule},
      {R"({"name": "A", "startCaps": {"angle": 9}})", "cap angles must be 10..170 degrees"},
      {R"({"name": "A", "startCaps": true})", "`startCaps` must be an object"},
      {R"({"name": "A", "fill": "purplish"})", "unknown fill colour \"purplish\""},
  };
  for (const auto& [args, error] : bad) {
    auto e = s.run_command("mlstyle", Json::parse(args));
    ASSERT_FALSE(e) << args;
    EXPECT_EQ(e.error().fmt(), "invalid parameters for `mlstyle`: " + error) << args;
  }
  EXPECT_TRUE(mlstyle(s, R"({"name": "A234567890123456789012345678901"})"));
  auto missing = mlstyle(s, R"({"name": "B", "copyFrom": "nosuch"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().fmt(), "Cannot find multiline style \"nosuch\".");
}

TEST(MLStyle, RenameDeleteAndStylesInUse) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(mlstyle(s, R"({"name": "Wall"})"));
  ASSERT_TRUE(mlstyle(s, R"({"name": "Duct", "current": false})"));
  struct Case {
    const char* args;
    const char* error;  // none: accepted
  };
  const Case cases[] = {
      {R"({"delete": "standard"})", "The STANDARD and the current multiline style can't be deleted (STANDARD)."},
      {R"({"delete": "wall"})", "The STANDARD and the current multiline style can't be deleted (Wall)."},
      {R"({"delete": "nosuch"})", "Cannot find multiline style \"nosuch\"."},
      {R"({"name": "Wall", "rename": "DUCT"})", "A multiline style named DUCT already exists."},
      {R"({"name": "standard", "rename": "Base"})", "The STANDARD multiline style can't be renamed."},
      {R"({"name": "Wall", "rename": "wall"})", nullptr},
      {R"({"name": "wall", "rename": "Wall:2"})", nullptr},
  };
  for (const Case& c : cases) {
    auto r = mlstyle(s, c.args);
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().fmt(), c.error) << c.args;
    } else {
      EXPECT_TRUE(r) << c.args << ": " << r.error().fmt();
    }
  }
  // Renaming the current style moves CMLSTYLE with it.
  EXPECT_EQ(test::drawing(s).header.text_or("CMLSTYLE", ""), "Wall:2");

  // A multiline inside a block definition keeps Duct in use.
  {
    doc::Drawing& d = **s.active_document_mut();
    doc::Block b = doc::Block::new_("B");
    doc::MLineStyle duct = *doc::find_mline_style(d.mline_styles, "Duct");
    b.entities.insert(doc::Entity{d.next_handle(), {}, doc::mline::new_(duct, {{0, 0}, {1, 0}}, false, {}, 1.0)});
    d.blocks["B"] = std::make_shared<const doc::Block>(std::move(b));
  }
  for (const auto& [args, error] : std::vector<std::pair<const char*, const char*>>{
           {R"({"delete": "Duct"})", "Multiline style Duct is in use and can't be deleted."},
           {R"({"name": "Duct", "rename": "Pipe"})", "Multiline style Duct is in use and can't be renamed."},
           {R"({"name": "Duct", "joints": true})",
            "Multiline style Duct is in use: its elements and properties can't be changed."}}) {
    auto r = mlstyle(s, args);
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error().fmt(), error) << args;
  }
  EXPECT_TRUE(mlstyle(s, R"({"name": "Duct", "description": "ducts", "current": false})"));
}
