#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "doc/doc_error.hpp"
#include "doc/layer.hpp"
#include "doc/mleader_style.hpp"
#include "doc/mline_style.hpp"
#include "doc/page_setup.hpp"
#include "doc/table_style.hpp"
#include "doc/text_style.hpp"

using namespace doc;

TEST(Layer, DefaultAndNew) {
  const Layer d = Layer::default_();
  EXPECT_EQ(d.name, "0");
  EXPECT_EQ(d.color, Color::from_index(7));
  EXPECT_EQ(d.linetype, "Continuous");
  EXPECT_EQ(d.lineweight, Lineweight::default_());
  EXPECT_TRUE(d.on && d.plot);
  EXPECT_FALSE(d.frozen || d.locked || d.vp_freeze_new);
  EXPECT_EQ(d.plot_style, "Normal");
  EXPECT_EQ(d.transparency, 0);

  for (const char* name : {"", "  Walls "}) {
    Layer l = Layer::new_(name);
    EXPECT_EQ(l.name, name);
    l.name = d.name;
    EXPECT_EQ(l, d);
  }
}

TEST(Layer, JsonKeysInFieldOrder) {
  const auto j = layer_to_json(Layer::default_());
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "color", "linetype", "lineweight", "on", "frozen", "locked",
                                            "plot", "transparency", "description", "plotStyle", "vpFreezeNew"}));
  EXPECT_EQ(j["lineweight"], "default");
  EXPECT_EQ(j["color"].dump(), R"({"kind":"index","value":7})");
  EXPECT_EQ(lineweight_to_json(Lineweight::hundredths(25)).dump(), R"({"mm100":25})");
}

TEST(Linetype, NewMakesPlainElements) {
  const Linetype lt = Linetype::new_("DASHED", "__ __", {0.5, -0.25, 0.0});
  ASSERT_EQ(lt.elements.size(), 3u);
  EXPECT_EQ(lt.elements[1].length, -0.25);
  EXPECT_EQ(lt.elements[2].scale, 1.0);
  EXPECT_FALSE(lt.elements[0].text || lt.elements[0].shape || lt.elements[0].absolute_rotation);
  EXPECT_EQ(lt.pattern_length(), 0.75);
}

TEST(StyleRecords, Standards) {
  const TextStyle t = TextStyle::standard();
  EXPECT_EQ(t.name, "Standard");
  EXPECT_EQ(t.font, "Vellmore Stroke");
  EXPECT_EQ(t.height, 0.0);
  EXPECT_EQ(t.width_factor, 1.0);
  EXPECT_EQ(text_style_to_json(t).dump(),
            R"({"name":"Standard","font":"Vellmore Stroke","bigFont":"","height":0.0,"widthFactor":1.0,)"
            R"("oblique":0.0,"backwards":false,"upsideDown":false,"vertical":false,"annotative":false})");

  const MLeaderStyle m = MLeaderStyle::standard();
  EXPECT_EQ(mleader_style_to_json(m).dump(),
            R"({"name":"Standard","arrowSize":0.18,"textHeight":0.18,"landingGap":0.09,"dogleg":0.36,)"
            R"("textStyle":"Standard","annotative":false})");
  const MLeaderStyle mm = MLeaderStyle::metric_standard();
  EXPECT_EQ(mm.arrow_size, 2.5);
  EXPECT_EQ(mm.landing_gap, 0.625);
  EXPECT_EQ(mm.dogleg, 5.0);
  EXPECT_EQ(mm.name, "Standard");

  const MLineStyle ml = MLineStyle::standard();
  EXPECT_EQ(ml.name, "STANDARD");
  ASSERT_EQ(ml.elements.size(), 2u);
  EXPECT_EQ(ml.elements[0].offset, 0.5);
  EXPECT_EQ(ml.elements[1].offset, -0.5);
  EXPECT_EQ(ml.start_caps.angle, 1.5707963267948966);
  EXPECT_FALSE(ml.fill);
}

TEST(PageSetup, Default) {
  const PageSetup p = PageSetup::default_();
  EXPECT_EQ(p.device, "None");
  EXPECT_EQ(p.paper, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(p.width_mm, 215.9);
  EXPECT_EQ(p.height_mm, 279.4);
  EXPECT_TRUE(p.landscape && p.lineweights);
  EXPECT_EQ(p.plot_area, "layout");
  EXPECT_EQ(p.scale, 1.0);
  EXPECT_TRUE(p.plot_style_table.empty());
  const auto j = page_setup_to_json(p);
  EXPECT_FALSE(j.contains("paperMm"));
  EXPECT_FALSE(j.contains("imageOrigin"));
  EXPECT_EQ(j["marginsMm"].dump(), "[6.35,6.35,6.35,6.35]");
  EXPECT_EQ(j.size(), 15u);

  PageSetup q = p;
  q.paper_mm = true;
  q.image_origin = geom::Vec2{1, 2};
  q.scale = std::numeric_limits<double>::quiet_NaN();
  const auto jq = page_setup_to_json(q);
  EXPECT_EQ(jq["paperMm"], true);
  EXPECT_EQ(jq["imageOrigin"].dump(), R"({"x":1.0,"y":2.0})");
  EXPECT_TRUE(jq["scale"].is_null());
}

TEST(DocError, Texts) {
  EXPECT_EQ(DocError::no_such_layer("Walls").text(), "no such layer `Walls`");
  EXPECT_EQ(DocError::no_such_block("").text(), "no such block ``");
  EXPECT_EQ(DocError::no_such_entity(Handle{0x1F}).text(), "no such entity Handle(31)");
  EXPECT_EQ(DocError::no_such_entity(Handle{0}).text(), "no such entity Handle(0)");
  EXPECT_EQ(DocError::no_such_entity(Handle{~0ULL}).text(), "no such entity Handle(18446744073709551615)");
  EXPECT_EQ(DocError::message("").text(), "");
  EXPECT_EQ(DocError::message("x `y`").text(), "x `y`");
}

TEST(TableStyle, BuiltinCellStyles) {
  const TableStyle t = TableStyle::standard();
  const CellStyle title = t.cell_style("title");
  EXPECT_EQ(title.name, "Title");
  EXPECT_DOUBLE_EQ(title.text_height, 0.252);
  EXPECT_EQ(title.margin_h, 0.06);
  EXPECT_TRUE(title.merge);
  EXPECT_EQ(title.align, 5);
  EXPECT_EQ(t.cell_style("HEADER").align, 5);
  EXPECT_EQ(t.cell_style("Data"), CellStyle::default_());
  EXPECT_EQ(t.cell_style("Totals"), CellStyle::default_());

  TableStyle m = TableStyle::metric_standard();
  EXPECT_EQ(m.cell_style("data").text_height, 2.5);
  EXPECT_EQ(m.cell_style("data").margin_v, 1.0);
}

TEST(TableStyle, StoringCellStyles) {
  TableStyle t = TableStyle::standard();
  CellStyle header = *t.builtin_cell_style("Header");
  header.fill = Color::from_index(2);
  t.set_cell_style(header);
  ASSERT_EQ(t.cell_styles.size(), 1u);
  EXPECT_EQ(t.cell_style("header").fill, Color::from_index(2));
  // Storing the built-in values again removes the change.
  t.set_cell_style(*t.builtin_cell_style("Header"));
  EXPECT_TRUE(t.cell_styles.empty());

  CellStyle data = CellStyle::default_();
  data.name = "DATA";
  data.precision = 4;
  t.set_cell_style(data);
  EXPECT_EQ(t.cell_style("Unknown").precision, 4);  // falls back to the stored Data

  CellStyle upper = header;
  upper.name = "HEADER";
  t.set_cell_style(upper);
  CellStyle lower = header;
  lower.name = "header";
  lower.align = 9;
  t.set_cell_style(lower);
  ASSERT_EQ(t.cell_styles.size(), 2u);
  EXPECT_EQ(t.cell_styles.back().name, "header");
}

TEST(TableStyle, CellStyleLimitAndNames) {
  TableStyle t = TableStyle::standard();
  for (int i = 0; i < 64; ++i) {
    CellStyle c;
    c.name = "S" + std::to_string(i);
    t.set_cell_style(c);
  }
  ASSERT_EQ(t.cell_styles.size(), 64u);
  CellStyle extra;
  extra.name = "Extra";
  t.set_cell_style(extra);
  EXPECT_EQ(t.cell_styles.size(), 64u);
  CellStyle again;
  again.name = "s0";
  t.set_cell_style(again);
  EXPECT_EQ(t.cell_styles.size(), 64u);
  EXPECT_EQ(t.cell_styles.back().name, "s0");

  TableStyle u = TableStyle::standard();
  CellStyle h = *u.builtin_cell_style("Header");
  h.name = "header";
  h.merge = true;
  u.set_cell_style(h);
  CellStyle notes;
  notes.name = "Notes";
  u.set_cell_style(notes);
  EXPECT_EQ(u.cell_style_names(), (std::vector<std::string>{"Title", "Header", "Data", "Notes"}));
}

TEST(TableStyle, NormalizedCellStyle) {
  CellStyle c;
  c.text_height = -1;
  c.margin_h = std::numeric_limits<double>::quiet_NaN();
  c.margin_v = 2e9;
  c.align = 0;
  c.precision = 12;
  c.text_style = "   ";
  c.name = "  " + std::string(300, 'x') + " ";
  const CellStyle n = c.normalized();
  EXPECT_EQ(n.text_height, 0.18);
  EXPECT_EQ(n.margin_h, 0.0);
  EXPECT_EQ(n.margin_v, 1e9);
  EXPECT_EQ(n.align, 4);
  EXPECT_EQ(n.precision, 8);
  EXPECT_EQ(n.text_style, "Standard");
  EXPECT_EQ(n.name, std::string(255, 'x'));
}

TEST(TableStyle, FormatNumber) {
  struct Case {
    double v;
    CellFormat f;
    std::uint8_t p;
    const char* want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1234.5, CellFormat::Decimal, 2, "1234.50"},   {1234.5, CellFormat::Percent, 2, "123450.00%"},
      {1234.5, CellFormat::General, 2, "1234.5"},    {3, CellFormat::Decimal, 4, "3.0000"},
      {3, CellFormat::General, 4, "3"},              {0.125, CellFormat::Decimal, 2, "0.12"},
      {0.5, CellFormat::Decimal, 0, "0"},            {-0.0001, CellFormat::General, 2, "0"},
      {-0.0001, CellFormat::Decimal, 2, "-0.00"},    {1.0 / 3, CellFormat::Decimal, 12, "0.33333333"},
      {inf, CellFormat::Text, 2, "#NUM"},            {-inf, CellFormat::Percent, 2, "#NUM"},
      {100, CellFormat::Text, 0, "100"},
  };
  for (const auto& c : cases) {
    CellStyle s;
    s.format = c.f;
    s.precision = c.p;
    EXPECT_EQ(s.format_number(c.v), c.want) << c.v;
  }
}

TEST(TableStyle, BuiltinNames) {
  for (const char* n : {"DATA", "Header", "title", "hEaDeR"}) EXPECT_TRUE(is_builtin_cell_style_name(n)) << n;
  for (const char* n : {"Data ", "Totals", "", "datum"}) EXPECT_FALSE(is_builtin_cell_style_name(n)) << n;
}
