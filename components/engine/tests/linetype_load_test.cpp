#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/lin_file.hpp"
#include "engine/cmd/props/linetype.hpp"
#include "engine/cmd/props/linetype_use.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const char* const kLin =
    "*DASHED,Dashed __ __ __\n"
    "A,.5,-.25\n"
    "*HIDDEN,Hidden _ _ _\n"
    "A,.25,-.125\n"
    "*hidden2,Hidden (.5x)\n"
    "A,.125,-.0625\n"
    "*Continuous,Solid line\n"
    "A,\n"
    "*GAS,Gas line ----GAS----\n"
    "A,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25,[\"X\",NOSUCH,S=.1],-.1,[\"Y\",OTHER,S=.1],-.1\n";
}

TEST(LinetypeLoad, ParsesDefinitions) {
  const auto f = doc::parse_lin_file(kLin);
  ASSERT_EQ(f.linetypes.size(), 5u);
  EXPECT_EQ(f.linetypes[0].name, "DASHED");
  EXPECT_EQ(f.linetypes[0].elements.size(), 2u);
  EXPECT_EQ(f.linetypes[4].elements[1].text, "GAS");
  EXPECT_DOUBLE_EQ(f.linetypes[4].elements[1].offset_x, -0.1);
}

TEST(LinetypeLoad, OperationAddsReloadsAndWarns) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("linetype", {{"text", kLin}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["added"], (Json{"DASHED", "HIDDEN", "hidden2", "GAS"}));
  EXPECT_EQ((*r)["warnings"].size(), 2u);  // the reserved name and one missing text style for GAS
  EXPECT_NE((*r)["warnings"][0].get<std::string>().find("Continuous is a reserved name; not loaded"), std::string::npos);

  r = s.run_command("linetype", {{"text", kLin}, {"load", "hid*, dash?d"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["alreadyLoaded"], (Json{"DASHED", "HIDDEN", "hidden2"}));
  (*s.active_document_mut())->linetypes.back().description = "changed";
  r = s.run_command("linetype", {{"text", kLin}, {"load", "gas"}, {"reload", true}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["reloaded"], (Json{"GAS"}));
  EXPECT_EQ(test::drawing(s).linetype("GAS")->description, "Gas line ----GAS----");
  auto none = s.run_command("linetype", {{"text", kLin}, {"load", " , "}});
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().fmt().find("no linetype matching ` , ` in the given text"), std::string::npos);

  ASSERT_TRUE(s.run_command("linetype", {{"current", "hidden"}}));
  EXPECT_EQ(test::drawing(s).header.text_or("CELTYPE", ""), "hidden");
  EXPECT_FALSE(s.run_command("linetype", {{"current", "NOPE"}}));
  EXPECT_FALSE(s.run_command("linetype", {{"load", "NOPE"}}));
}

TEST(LinetypeLoad, Command) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("-linetype"));
  EXPECT_EQ(s.history.back(), "Current linetype: \"ByLayer\"");
  ASSERT_TRUE(s.input_line(input::Text{"?"}));
  EXPECT_EQ(s.history.back().substr(0, 21), "Continuous           ");
  ASSERT_TRUE(s.input_line(input::Text{"l"}));
  ASSERT_TRUE(s.input_line(input::Text{"Dashed,Hidden"}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Enter an option");
  EXPECT_TRUE(test::drawing(s).linetype("Dashed"));
  ASSERT_TRUE(s.input_line(input::Text{"s"}));
  ASSERT_TRUE(s.input_line(input::Text{"?"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify linetype name");
  ASSERT_TRUE(s.input_line(input::Text{"dashed"}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).header.text_or("CELTYPE", ""), "dashed");
}

TEST(LinetypeLoad, NamesInUseForPurging) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("linetype", {{"text", kLin}}));
  doc::Common c;
  c.linetype = "dashed";
  test::add(s, doc::Line{});
  (void)s.add_entity_in_space(std::nullopt, c, doc::Line{});
  doc::Dimension dim;
  dim.overrides["DIMLTYPE"] = "HIDDEN";
  test::add(s, dim);
  (*s.active_document_mut())->header.set_text("CELTYPE", "Gas");
  EXPECT_EQ(purge::unreferenced_linetypes(test::drawing(s)), (std::vector<std::string>{"hidden2"}));
}
