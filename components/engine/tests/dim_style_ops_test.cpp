#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/styles/dim_styles.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::DimStyle* dim_style_named(const Session& s, std::string_view name) {
  for (const auto& st : test::drawing(s).dim_styles)
    if (st.name == name) return &st;
  return nullptr;
}

std::string dimstyle_var(const Session& s) { return test::drawing(s).header.text_or("DIMSTYLE", "(none)"); }

doc::Dimension dim_in(std::string style) {
  doc::Dimension d;
  d.style = std::move(style);
  d.block = "*D1";
  return d;
}

// A block "Detail" holding one leader of the style.
void block_with_leader(Session& s, const char* style) {
  auto block = std::make_shared<doc::Block>();
  block->name = "Detail";
  doc::Leader l;
  l.style = style;
  block->entities.insert(doc::Entity{doc::Handle(0x5000), {}, l});
  (*s.active_document_mut())->blocks["Detail"] = block;
}

}  // namespace

TEST(DimStyleOps, CreatesFromTheCurrentStyleAndReportsIgnoredKeys) {
  Session s = test::session_with_drawing();
  auto r = test::run(s, "dimstyle", R"({"name": " Arch ", "arrowSize": 0.25, "DIMTXT": 3, "foo": 1, "current": false})");
  const doc::DimStyle* arch = dim_style_named(s, "Arch");
  ASSERT_NE(arch, nullptr);
  EXPECT_DOUBLE_EQ(arch->arrow_size, 0.25);
  EXPECT_DOUBLE_EQ(arch->text_height, 3);
  EXPECT_EQ(r["ignored"], Json::array({"foo"}));
  EXPECT_EQ(r["message"], "Ignored invalid value for: foo");
  EXPECT_NE(dimstyle_var(s), "Arch");

  // A new style copies the current one.
  test::run(s, "dimstyle", R"({"name": "Arch"})");
  r = test::run(s, "dimstyle", R"({"name": "Copy"})");
  EXPECT_DOUBLE_EQ(dim_style_named(s, "Copy")->arrow_size, 0.25);
  EXPECT_FALSE(r.contains("ignored"));
  EXPECT_FALSE(r.contains("message"));
  EXPECT_EQ(r["current"], "Copy");
  EXPECT_EQ(s.current()->undo.back().label, "Dimension Style...");

  // When the current name is not a style, the built-in Standard values are copied.
  (*s.active_document_mut())->header.set_text("DIMSTYLE", "Nowhere");
  test::run(s, "dimstyle", R"({"name": "Fresh"})");
  EXPECT_DOUBLE_EQ(dim_style_named(s, "Fresh")->arrow_size, doc::DimStyle::standard().arrow_size);

  // Another letter case changes the existing style; DIMSTYLE takes the caller's spelling.
  test::run(s, "dimstyle.dimension", R"({"name": "ARCH", "arrowSize": 0.5})");
  EXPECT_DOUBLE_EQ(dim_style_named(s, "Arch")->arrow_size, 0.5);
  EXPECT_EQ(dimstyle_var(s), "ARCH");
}

TEST(DimStyleOps, ChangingTheCurrentStyleResetsItsHeaderVariablesAndRedrawsItsDimensions) {
  Session s = test::session_with_drawing();
  test::run(s, "dimstyle", R"({"name": "Arch"})");
  test::run(s, "dimstyle", R"({"name": "Other", "current": false})");
  (*s.active_document_mut())->header.set("DIMASZ", doc::HeaderValue(9.0));
  const auto used = test::add(s, dim_in("arch"));
  const auto other = test::add(s, dim_in("Other"));

  // Not current and not the current style: header variables stay.
  test::run(s, "dimstyle", R"({"name": "Other", "arrowSize": 2, "current": false})");
  EXPECT_EQ(test::drawing(s).header.real_or("DIMASZ", 0), 9.0);
  EXPECT_FALSE(std::get<doc::Dimension>(test::drawing(s).entity(other)->kind).block);
  EXPECT_TRUE(std::get<doc::Dimension>(test::drawing(s).entity(used)->kind).block);

  // The current style, even with current false: the override is cleared.
  test::run(s, "dimstyle", R"({"name": "Arch", "arrowSize": 0.75, "current": false})");
  EXPECT_EQ(test::drawing(s).header.real_or("DIMASZ", 0), 0.75);
  EXPECT_FALSE(std::get<doc::Dimension>(test::drawing(s).entity(used)->kind).block);
  EXPECT_EQ(test::drawing(s).header.get("DIMTXT"), nullptr);  // none is created

  test::run(s, "dimstyle.current", R"({"name": "other"})");
  EXPECT_EQ(dimstyle_var(s), "Other");
  EXPECT_EQ(test::drawing(s).header.real_or("DIMASZ", 0), 2.0);
}

TEST(DimStyleOps, NameRules) {
  Session s = test::session_with_drawing();
  (*s.active_document_mut())->dim_styles.push_back([] {
    doc::DimStyle st = doc::DimStyle::standard();
    st.name = "A/B";  // as a file may hold it
    return st;
  }());
  EXPECT_NE(test::error_of(s, "dimstyle", R"({"name": "C/D"})").find("bad style name"), std::string::npos);
  EXPECT_EQ(test::error_of(s, "dimstyle", R"({"name": "A/B", "arrowSize": 1})"), "(no error)");
  for (const char* bad : {"", "  ", "a<b", "a>b", "a\\b", "a\"b", "a:b", "a;b", "a?b", "a*b", "a|b", "a,b", "a=b", "a`b", "a~b"})
    EXPECT_FALSE(styles::is_valid_dim_style_name(bad)) << bad;
  EXPECT_TRUE(styles::is_valid_dim_style_name(std::string(255, 'x')));
  EXPECT_FALSE(styles::is_valid_dim_style_name(std::string(256, 'x')));
  EXPECT_TRUE(styles::is_valid_dim_style_name(" Arch 1-2 "));
}

TEST(DimStyleOps, ListNamesTheStylesAndTheVariablesOfOne) {
  Session s = test::session_with_drawing();
  test::run(s, "dimstyle", R"({"name": "Arch", "arrowSize": 0.25})");
  auto r = test::run(s, "dimstyle.list", R"({"name": "ARCH"})");
  EXPECT_EQ(r["current"], "Arch");
  EXPECT_NE(std::find(r["styles"].begin(), r["styles"].end(), "Arch"), r["styles"].end());
  EXPECT_EQ(r["style"]["arrowSize"], 0.25);
  EXPECT_EQ(r["variables"]["DIMASZ"], 0.25);
  EXPECT_EQ(r["variables"].size(), doc::dimstyle::dim_names().size());
  EXPECT_FALSE(test::run(s, "dimstyle.list", R"({"name": 3})").contains("style"));
  EXPECT_NE(test::error_of(s, "dimstyle.list", R"({"name": "Gone"})").find("no dimension style `Gone`"), std::string::npos);
}

TEST(DimStyleOps, DeleteAndRenameRefusals) {
  Session s = test::session_with_drawing();
  test::run(s, "dimstyle", R"({"name": "Used", "current": false})");
  test::run(s, "dimstyle", R"({"name": "Free", "current": false})");
  test::run(s, "dimstyle", R"({"name": "Current"})");
  block_with_leader(s, "used");
  struct Case {
    const char* id;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"dimstyle", "{}", "`name` is required"},
      {"dimstyle", R"({"name": " "})", "bad style name"},
      {"dimstyle.current", "{}", "`name` is required"},
      {"dimstyle.current", R"({"name": "Gone"})", "no dimension style `Gone`"},
      {"dimstyle.delete", "{}", "`name` is required"},
      {"dimstyle.delete", R"({"name": "standard"})", "the Standard style cannot be deleted"},
      {"dimstyle.delete", R"({"name": "CURRENT"})", "the current dimension style cannot be deleted"},
      {"dimstyle.delete", R"({"name": "Used"})", "dimension style `Used` is in use"},
      {"dimstyle.delete", R"({"name": "Gone"})", "no dimension style `Gone`"},
      {"dimstyle.rename", R"({"to": "X"})", "`from` is required"},
      {"dimstyle.rename", R"({"from": "Free", "to": " "})", "`to` is required"},
      {"dimstyle.rename", R"({"from": "Free", "to": "a/b"})", "bad style name"},
      {"dimstyle.rename", R"({"from": "Standard", "to": "X"})", "the Standard style cannot be renamed"},
      {"dimstyle.rename", R"({"from": "Free", "to": "used"})", "a dimension style `used` already exists"},
      {"dimstyle.rename", R"({"from": "Gone", "to": "X"})", "no such dimension style"},
  };
  const auto count = test::drawing(s).dim_styles.size();
  for (const auto& c : cases)
    EXPECT_NE(test::error_of(s, c.id, c.args).find(c.message), std::string::npos) << c.id << " " << c.args;
  EXPECT_EQ(test::drawing(s).dim_styles.size(), count);
  EXPECT_EQ(dimstyle_var(s), "Current");

  auto r = test::run(s, "dimstyle.delete", R"({"name": "free"})");
  EXPECT_EQ(dim_style_named(s, "Free"), nullptr);
  EXPECT_EQ(r["styles"].size(), count - 1);
  EXPECT_EQ(s.current()->undo.back().label, "Delete Dimension Style");
}

TEST(DimStyleOps, RenameRepointsDimensionsLeadersAndTolerancesEverywhere) {
  Session s = test::session_with_drawing();
  test::run(s, "dimstyle", R"({"name": "Arch"})");
  const auto dim = test::add(s, dim_in("arch"));
  doc::Tolerance tol;
  tol.style = "Arch";
  const auto th = test::add(s, tol);
  block_with_leader(s, "Arch");

  test::run(s, "dimstyle.rename", R"({"from": "Arch", "to": " ARCH "})");
  const auto& d = test::drawing(s);
  EXPECT_NE(dim_style_named(s, "ARCH"), nullptr);
  EXPECT_EQ(dimstyle_var(s), "ARCH");
  const auto& renamed = std::get<doc::Dimension>(d.entity(dim)->kind);
  EXPECT_EQ(renamed.style, "ARCH");
  EXPECT_TRUE(renamed.block);  // a rename draws nothing again
  EXPECT_EQ(std::get<doc::Tolerance>(d.entity(th)->kind).style, "ARCH");
  EXPECT_EQ(std::get<doc::Leader>(d.block("Detail")->entities.get(doc::Handle(0x5000))->kind).style, "ARCH");
  EXPECT_EQ(s.current()->undo.back().label, "Rename Dimension Style");

  // The general rename and -RENAME reach it too.
  test::run(s, "rename", R"({"table": "dimstyle", "from": "ARCH", "to": "Plan"})");
  EXPECT_EQ(std::get<doc::Dimension>(test::drawing(s).entity(dim)->kind).style, "Plan");
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(std::get<doc::Dimension>(test::drawing(s).entity(dim)->kind).style, "ARCH");
}
