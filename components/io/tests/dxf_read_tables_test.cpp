#include "io/dxf_read_tables.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "dxf_fixture.hpp"

namespace {

using io_test::Pairs;

struct Read {
  doc::Drawing drawing = doc::Drawing::new_();
  io::dxf_read::ReaderContext ctx;
};

Read read_tables(const std::vector<std::pair<std::string, Pairs>>& records) {
  Pairs all;
  for (const auto& [type, body] : records) {
    all.emplace_back(0, type);
    all.insert(all.end(), body.begin(), body.end());
  }
  auto t = io_test::tags(all);
  Read r;
  io::dxf_read::read_tables(t, r.drawing, r.ctx);
  return r;
}

const doc::Layer* layer(const doc::Drawing& d, std::string_view name) {
  for (const auto& l : d.layers) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

TEST(ReadTables, LayerColoursAndFlags) {
  struct Case {
    Pairs extra;
    std::uint8_t index;
    bool on;
  };
  const Case cases[] = {{{}, 7, true}, {{{62, "-5"}}, 5, false}, {{{62, "0"}}, 1, true}, {{{62, "300"}}, 255, true}};
  for (const auto& c : cases) {
    Pairs body{{2, "L"}};
    body.insert(body.end(), c.extra.begin(), c.extra.end());
    auto r = read_tables({{"LAYER", body}});
    const doc::Layer* l = layer(r.drawing, "L");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->color, doc::Color::from_index(c.index));
    EXPECT_EQ(l->on, c.on);
  }
  auto flags = read_tables({{"LAYER", {{2, "F"}, {70, "7"}, {6, "DASHED"}, {290, "0"}, {420, "16711935"}}}});
  const doc::Layer* f = layer(flags.drawing, "F");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->frozen && f->vp_freeze_new && f->locked);
  EXPECT_FALSE(f->plot);
  EXPECT_EQ(f->linetype, "DASHED");
  EXPECT_EQ(f->color, doc::Color::from_rgb({255, 0, 255}));
}

TEST(ReadTables, LayerLineweightsTransparencyDescription) {
  struct Case {
    std::string code;
    doc::Lineweight want;
  };
  const Case cases[] = {{"-1", doc::Lineweight::by_layer()},      {"-2", doc::Lineweight::by_block()},
                        {"-3", doc::Lineweight::default_()},      {"25", doc::Lineweight::hundredths(25)},
                        {"250", doc::Lineweight::by_layer()}};
  for (const auto& c : cases) {
    auto r = read_tables({{"LAYER", {{2, "W"}, {370, c.code}}}});
    EXPECT_EQ(layer(r.drawing, "W")->lineweight, c.want) << c.code;
  }
  auto t = read_tables({{"LAYER",
                         {{2, "T"},
                          {1001, "AcCmTransparency"},
                          {1071, std::to_string(0x02000000 + 127)},
                          {1001, "AcAecLayerStandard"},
                          {1000, ""},
                          {1000, "walls"}}},
                        {"LAYER", {{2, "U"}, {1001, "AcCmTransparency"}, {1071, std::to_string(0x01000000 + 127)}}}});
  EXPECT_EQ(layer(t.drawing, "T")->transparency, 50);
  EXPECT_EQ(layer(t.drawing, "T")->description, "walls");
  EXPECT_EQ(layer(t.drawing, "U")->transparency, 0);
}

TEST(ReadTables, LayerZeroReplacedInPlace) {
  auto r = read_tables({{"LAYER", {{2, "0"}, {62, "3"}}}});
  ASSERT_FALSE(r.drawing.layers.empty());
  EXPECT_EQ(r.drawing.layers[0].name, "0");
  EXPECT_EQ(r.drawing.layers[0].color, doc::Color::from_index(3));
}

TEST(ReadTables, LinetypesFirstWinsAndElements) {
  auto r = read_tables({{"STYLE", {{5, "1F"}, {2, ""}, {3, "ltypeshp.shx"}}},
                        {"LTYPE", {{2, "DASHED"}, {3, "first"}, {49, "0.5"}, {49, "-0.25"}}},
                        {"LTYPE", {{2, "dashed"}, {3, "second"}}},
                        {"LTYPE", {{2, "continuous"}, {3, "not me"}}},
                        {"LTYPE",
                         {{2, "GAS"},
                          {49, "0.5"},
                          {49, "-0.2"},
                          {74, "2"},
                          {75, "9"},
                          {340, "1f"},
                          {9, "GAS"},
                          {44, "-0.1"},
                          {46, "0.1"},
                          {49, "-0.1"},
                          {74, "4"},
                          {75, "70000"}}}});
  std::vector<std::string> names;
  for (const auto& lt : r.drawing.linetypes) names.push_back(lt.name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DASHED"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "dashed"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "continuous"), 0);
  const doc::Linetype* gas = nullptr;
  for (const auto& lt : r.drawing.linetypes) {
    if (lt.name == "GAS") gas = &lt;
    if (lt.name == "DASHED") {
      EXPECT_EQ(lt.description, "first");
    }
  }
  ASSERT_TRUE(gas);
  ASSERT_EQ(gas->elements.size(), 3u);
  EXPECT_EQ(gas->elements[1].text, std::optional<std::string>("GAS"));
  EXPECT_EQ(gas->elements[1].text_style, std::optional<std::string>("ltypeshp.shx"));
  EXPECT_EQ(gas->elements[1].offset_x, -0.1);
  EXPECT_EQ(gas->elements[1].scale, 0.1);
  EXPECT_EQ(gas->elements[1].shape, std::nullopt);
  EXPECT_EQ(gas->elements[2].shape, std::optional<std::int16_t>(0));
}

TEST(ReadTables, ViewsWithLayoutAndLayerState) {
  auto r = read_tables({{"VIEW", {{2, "Z"}, {40, "0"}, {41, "5"}}},
                        {"VIEW", {{2, ""}, {40, "5"}, {41, "5"}}},
                        {"VIEW", {{2, "P"}, {40, "5"}, {41, "6"}, {70, "1"}}},
                        {"VIEW",
                         {{2, "M"},
                          {10, "1"},
                          {20, "2"},
                          {40, "5"},
                          {41, "6"},
                          {50, "-90"},
                          {1001, "VELLMORE"},
                          {1000, "LAYERSTATE"},
                          {1000, "night"}}}});
  ASSERT_EQ(r.drawing.named_views.size(), 2u);
  const auto& p = r.drawing.named_views[0];
  EXPECT_EQ(p.name, "P");
  EXPECT_EQ(p.layout, std::optional<std::string>(""));
  const auto& m = r.drawing.named_views[1];
  EXPECT_EQ(m.layout, std::nullopt);
  EXPECT_EQ(m.layer_state, std::optional<std::string>("night"));
  EXPECT_NEAR(m.twist, 1.5 * std::numbers::pi, 1e-12);
}

TEST(ReadTables, TextStyleFonts) {
  auto r = read_tables({{"STYLE", {{2, "A"}, {3, "txt"}, {1001, "VELLMORE"}, {1000, "FONT"}, {1000, "Vellmore Stroke"}}},
                        {"STYLE", {{2, "B"}, {3, "romans.shx"}, {1001, "VELLMORE"}, {1000, "FONT"}, {1000, "X"}}},
                        {"STYLE", {{2, "C"}, {3, ""}, {1001, "ACAD"}, {1000, "Arial"}}},
                        {"STYLE", {{2, "standard"}, {3, "arial.ttf"}, {41, "0.8"}, {50, "15"}, {71, "6"}}}});
  auto find = [&](std::string_view n) -> const doc::TextStyle* {
    for (const auto& s : r.drawing.text_styles)
      if (s.name == n) return &s;
    return nullptr;
  };
  EXPECT_EQ(find("A")->font, "Vellmore Stroke");
  EXPECT_EQ(find("B")->font, "romans.shx");
  EXPECT_EQ(find("C")->font, "Arial");
  ASSERT_TRUE(find("standard"));
  EXPECT_FALSE(find("Standard"));
  EXPECT_EQ(find("standard")->width_factor, 0.8);
  EXPECT_TRUE(find("standard")->backwards && find("standard")->upside_down);
}

TEST(ReadTables, DimStyleCodesHandlesAndFlags) {
  auto r = read_tables({{"DIMSTYLE", {{105, "D1"}, {2, "Arch"}, {70, "0"}, {70, "5"}, {41, "0.3"}, {340, "5A"}}},
                        {"STYLE", {{5, "5A"}, {2, "Notes"}}}});
  const doc::DimStyle* s = nullptr;
  for (const auto& d : r.drawing.dim_styles)
    if (d.name == "Arch") s = &d;
  ASSERT_TRUE(s);
  EXPECT_EQ(s->arrow_size, 0.3);
  EXPECT_EQ(s->text_style, "Notes");
  EXPECT_EQ(s->text_fill_color, doc::Color::from_index(5));
}

TEST(ReadTables, HandleMapsAndBlockRecords) {
  auto r = read_tables({{"LAYER", {{5, "a1"}, {2, "First"}}},
                        {"LAYER", {{5, "A1"}, {2, "Second"}}},
                        {"BLOCK_RECORD", {{5, "b2"}, {2, "Door"}, {70, "4"}, {280, "0"}}},
                        {"BLOCK_RECORD", {{5, "b3"}, {2, "Win"}, {70, "300"}}}});
  EXPECT_EQ(r.ctx.layer_names.at("A1"), "Second");
  EXPECT_EQ(r.ctx.block_record_names.at("B2"), "Door");
  EXPECT_EQ(r.ctx.block_settings.at("DOOR").units, 4);
  EXPECT_FALSE(r.ctx.block_settings.at("DOOR").explodable);
  EXPECT_EQ(r.ctx.block_settings.at("WIN").units, 0);
  EXPECT_TRUE(r.ctx.block_settings.at("WIN").explodable);
}

TEST(ReadTables, UcsReplacedByName) {
  auto r = read_tables({{"UCS", {{2, "Front"}, {10, "1"}, {11, "1"}, {22, "1"}}},
                        {"UCS", {{2, "FRONT"}, {10, "2"}, {11, "1"}, {22, "1"}}},
                        {"UCS", {{2, ""}, {10, "2"}}}});
  ASSERT_EQ(r.drawing.named_ucs.size(), 1u);
  EXPECT_EQ(r.drawing.named_ucs[0].name, "FRONT");
  EXPECT_EQ(r.drawing.named_ucs[0].origin.x, 2);
}

}  // namespace
