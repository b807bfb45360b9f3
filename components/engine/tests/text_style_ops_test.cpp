#include <algorithm>
#include <numbers>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/styles/text_styles.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::TextStyle* style_named(const Session& s, std::string_view name) {
  for (const auto& st : test::drawing(s).text_styles)
    if (st.name == name) return &st;
  return nullptr;
}

std::string textstyle_var(const Session& s) { return test::drawing(s).header.text_or("TEXTSTYLE", "(none)"); }

doc::Dimension dim_with_block(std::string style) {
  doc::Dimension d;
  d.style = std::move(style);
  d.block = "*D1";
  return d;
}

const doc::Dimension& dim_at(const Session& s, doc::Handle h) {
  return std::get<doc::Dimension>(test::drawing(s).entity(h)->kind);
}

}  // namespace

TEST(TextStyleOps, StyleCreatesTrimsAndMakesCurrent) {
  Session s = test::session_with_drawing();
  auto r = test::run(s, "style", R"({"name": "  Notes ", "height": 2.5, "oblique": 15, "vertical": true})");
  const doc::TextStyle* st = style_named(s, "Notes");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->font, "Vellmore Stroke");
  EXPECT_DOUBLE_EQ(st->height, 2.5);
  EXPECT_NEAR(st->oblique, 0.2617993877991494, 1e-12);
  EXPECT_TRUE(st->vertical);
  EXPECT_EQ(textstyle_var(s), "Notes");
  EXPECT_EQ(r["current"], "Notes");
  EXPECT_EQ(s.current()->undo.back().label, "Text Style...");

  // The existing Standard keeps its spelling; TEXTSTYLE takes the caller's.
  test::run(s, "style", R"({"name": "standard", "widthFactor": 0.8})");
  EXPECT_NE(style_named(s, "Standard"), nullptr);
  EXPECT_DOUBLE_EQ(style_named(s, "Standard")->width_factor, 0.8);
  EXPECT_EQ(textstyle_var(s), "standard");

  // Only the boolean false keeps the current style.
  test::run(s, "style", R"({"name": "Notes", "current": "no"})");
  EXPECT_EQ(textstyle_var(s), "Notes");
  test::run(s, "style", R"({"name": "Titles", "current": false})");
  EXPECT_EQ(textstyle_var(s), "Notes");
  EXPECT_NE(style_named(s, "Titles"), nullptr);
}

TEST(TextStyleOps, StyleLeavesOutOfRangeValuesAsTheyWere) {
  Session s = test::session_with_drawing();
  test::run(s, "style", R"({"name": "Notes", "height": 1, "widthFactor": 2, "oblique": 10, "font": "romans"})");
  for (const char* args : {R"({"name": "Notes", "widthFactor": 0})", R"({"name": "Notes", "widthFactor": -1})",
                           R"({"name": "Notes", "widthFactor": 101})", R"({"name": "Notes", "height": -1})",
                           R"({"name": "Notes", "oblique": 86})", R"({"name": "Notes", "font": "  "})",
                           R"({"name": "Notes", "height": "3", "vertical": 1})"}) {
    test::run(s, "style", args);
    const doc::TextStyle* st = style_named(s, "Notes");
    EXPECT_DOUBLE_EQ(st->height, 1) << args;
    EXPECT_DOUBLE_EQ(st->width_factor, 2) << args;
    EXPECT_NEAR(st->oblique * 180 / std::numbers::pi, 10, 1e-9) << args;
    EXPECT_EQ(st->font, "romans") << args;
    EXPECT_FALSE(st->vertical) << args;
  }
  test::run(s, "style", R"({"name": "Notes", "widthFactor": 100, "oblique": -85, "bigFont": ""})");
  EXPECT_DOUBLE_EQ(style_named(s, "Notes")->width_factor, 100);
  EXPECT_NEAR(style_named(s, "Notes")->oblique * 180 / std::numbers::pi, -85, 1e-9);
}

TEST(TextStyleOps, Refusals) {
  Session s = test::session_with_drawing();
  test::run(s, "style", R"({"name": "Notes"})");
  test::run(s, "style", R"({"name": "Titles"})");  // current from here on
  const std::string long_name(256, 'x');
  const std::string ok_name(255, 'x');
  EXPECT_NE(test::error_of(s, "style", Json{{"name", long_name}}.dump().c_str()).find("bad style name"), std::string::npos);
  EXPECT_EQ(test::error_of(s, "style", Json{{"name", ok_name}, {"current", false}}.dump().c_str()), "(no error)");
  struct Case {
    const char* id;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"style", "{}", "`name` is required"},
      {"style", R"({"name": "   "})", "bad style name"},
      {"style.rename", R"({"to": "X"})", "`from` is required"},
      {"style.rename", R"({"from": "Notes", "to": "   "})", "`to` is required"},
      {"style.rename", R"({"from": "STANDARD", "to": "X"})", "the Standard style cannot be renamed"},
      {"style.rename", R"({"from": "Notes", "to": " Titles "})", "a text style `Titles` already exists"},
      {"style.rename", R"({"from": "Gone", "to": "X"})", "no such style"},
      {"style.delete", R"({"name": 3})", "`name` is required"},
      {"style.delete", R"({"name": "STANDARD"})", "the Standard style cannot be deleted"},
      {"style.delete", R"({"name": "titles"})", "the current text style cannot be deleted"},
      {"style.delete", R"({"name": "Gone"})", "no text style `Gone`"},
      {"style.current", "{}", "`name` is required"},
      {"style.current", R"({"name": "Gone"})", "no text style `Gone`"},
  };
  const auto count = test::drawing(s).text_styles.size();
  for (const auto& c : cases)
    EXPECT_NE(test::error_of(s, c.id, c.args).find(c.message), std::string::npos) << c.id << " " << c.args;
  EXPECT_EQ(test::drawing(s).text_styles.size(), count);
  EXPECT_EQ(textstyle_var(s), "Titles");
}

TEST(TextStyleOps, RenameRepointsStylesAndObjectsButNotCellStyles) {
  Session s = test::session_with_drawing();
  test::run(s, "style", R"({"name": "Notes"})");
  test::run(s, "style", R"({"name": "Standard"})");
  {
    auto d = *s.active_document_mut();
    d->header.set_text("TEXTSTYLE", "notes");
    doc::DimStyle ds;
    ds.name = "Arch";
    ds.text_style = "Notes";
    d->dim_styles.push_back(ds);
    doc::TableStyle ts;
    ts.name = "Grid";
    doc::CellStyle cs;
    cs.name = "Data";
    cs.text_style = "Notes";
    ts.cell_styles.push_back(cs);
    d->table_styles.push_back(ts);
  }
  doc::Text t;
  t.style = "NOTES";
  const auto th = test::add(s, t);
  doc::Dimension dim;
  dim.overrides["DIMTXSTY"] = "Notes";
  const auto dh = test::add(s, dim);
  auto block = std::make_shared<doc::Block>();
  block->name = "Tag";
  doc::Attrib def;
  def.tag = "A";
  def.text.style = "Notes";
  block->entities.insert(doc::Entity{doc::Handle(0x5000), {}, def});
  (*s.active_document_mut())->blocks["Tag"] = block;

  // Letter case alone may change although a style of that name exists.
  test::run(s, "style.rename", R"({"from": "Notes", "to": "NOTES"})");
  EXPECT_NE(style_named(s, "NOTES"), nullptr);
  test::run(s, "style.rename", R"({"from": "notes", "to": " Labels "})");
  ASSERT_NE(style_named(s, "Labels"), nullptr);
  const auto& d = test::drawing(s);
  EXPECT_EQ(textstyle_var(s), "Labels");
  EXPECT_EQ(d.dim_styles.back().text_style, "Labels");
  EXPECT_EQ(std::get<doc::Text>(d.entity(th)->kind).style, "Labels");
  EXPECT_EQ(dim_at(s, dh).overrides.at("DIMTXSTY"), "Labels");
  EXPECT_EQ(std::get<doc::Attrib>(d.block("Tag")->entities.get(doc::Handle(0x5000))->kind).text.style, "Labels");
  EXPECT_EQ(d.table_styles.back().cell_styles.back().text_style, "Notes");
  EXPECT_EQ(s.current()->undo.back().label, "Rename Text Style");

  // The cell style still names Notes, so deleting that name is refused as in use.
  test::run(s, "style.current", R"({"name": "standard"})");
  EXPECT_EQ(textstyle_var(s), "Standard");
  EXPECT_NE(test::error_of(s, "style.delete", R"({"name": "Notes"})").find("text style `Notes` is in use"), std::string::npos);

  // The general rename forwards here.
  test::run(s, "rename", R"({"table": "textstyle", "from": "Labels", "to": "Marks"})");
  EXPECT_NE(style_named(s, "Marks"), nullptr);
}

TEST(TextStyleOps, DeleteRemovesAnUnusedStyleAndRefusesOneInUse) {
  Session s = test::session_with_drawing();
  for (const char* n : {"Free", "ByDim", "ByObject"}) test::run(s, "style", Json{{"name", n}, {"current", false}}.dump().c_str());
  {
    auto d = *s.active_document_mut();
    doc::DimStyle ds;
    ds.name = "Arch";
    ds.text_style = "ByDim";
    d->dim_styles.push_back(ds);
  }
  doc::Insert ins;
  doc::Attrib a;
  a.text.style = "byobject";
  ins.attribs.push_back(a);
  test::add(s, ins);
  for (const char* n : {"ByDim", "ByObject"})
    EXPECT_NE(test::error_of(s, "style.delete", Json{{"name", n}}.dump().c_str()).find("is in use"), std::string::npos) << n;
  auto r = test::run(s, "style.delete", R"({"name": "free"})");
  EXPECT_EQ(style_named(s, "Free"), nullptr);
  EXPECT_EQ(r["styles"].size(), test::drawing(s).text_styles.size());
  const auto used = styles::text_styles_in_use(test::drawing(s));
  EXPECT_NE(std::find(used.begin(), used.end(), "byobject"), used.end());
}

TEST(TextStyleOps, ChangingAStyleRefreshesTheDimensionsDrawnWithIt) {
  Session s = test::session_with_drawing();
  test::run(s, "style", R"({"name": "Notes", "current": false})");
  {
    auto d = *s.active_document_mut();
    doc::DimStyle ds;
    ds.name = "Arch";
    ds.text_style = "Notes";
    d->dim_styles.push_back(ds);
  }
  const auto uses = test::add(s, dim_with_block("ARCH"));
  auto overridden = dim_with_block("Arch");
  overridden.overrides["textStyle"] = "Other";
  const auto other = test::add(s, overridden);
  const auto standard = test::add(s, dim_with_block("Missing"));  // no such style: drawn with Standard
  auto block = std::make_shared<doc::Block>();
  block->name = "Detail";
  block->entities.insert(doc::Entity{doc::Handle(0x5000), {}, dim_with_block("Arch")});
  (*s.active_document_mut())->blocks["Detail"] = block;

  // Repeating the present values refreshes nothing.
  test::run(s, "style", R"({"name": "Notes"})");
  EXPECT_TRUE(dim_at(s, uses).block);
  test::run(s, "style", R"({"name": "Notes", "font": "romans"})");
  EXPECT_FALSE(dim_at(s, uses).block);
  EXPECT_TRUE(dim_at(s, other).block);
  EXPECT_TRUE(dim_at(s, standard).block);
  const auto& inner = std::get<doc::Dimension>(test::drawing(s).block("Detail")->entities.get(doc::Handle(0x5000))->kind);
  EXPECT_FALSE(inner.block);
  EXPECT_TRUE(block->entities.get(doc::Handle(0x5000)) != nullptr);  // the old definition is left untouched
  EXPECT_TRUE(std::get<doc::Dimension>(block->entities.get(doc::Handle(0x5000))->kind).block);

  // Undo brings the style and the geometry blocks back in one step.
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(style_named(s, "Notes")->font, "Vellmore Stroke");
  EXPECT_TRUE(dim_at(s, uses).block);
}
