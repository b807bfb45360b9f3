#include <gtest/gtest.h>

#include "doc/plotstyle.hpp"

using namespace doc;

namespace {
PlotStyleTable named(std::vector<std::string> names) {
  PlotStyleTable t;
  t.kind = PlotStyleKind::Named;
  for (auto& n : names) t.styles.push_back(PlotStyle::new_(std::move(n)));
  return t;
}
std::vector<std::string> names_of(const PlotStyleTable& t) {
  std::vector<std::string> out;
  for (const auto& s : t.styles) out.push_back(s.name);
  return out;
}
}  // namespace

TEST(PlotStyleTable, NamedNormalisation) {
  PlotStyleTable t = named({"A", "a", "", "NORMAL"});
  t.styles[0].screening = 40;
  t.styles[3].screening = 70;
  const PlotStyleTable n = t.normalized();
  EXPECT_EQ(names_of(n), (std::vector<std::string>{"Normal", "A"}));
  EXPECT_EQ(n.styles[0].screening, 70);  // the moved style keeps its settings
  EXPECT_EQ(n.styles[1].screening, 40);

  // Unicode lower-casing decides duplicates: É and é are the same name.
  EXPECT_EQ(names_of(named({"Normal", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}).normalized()),
            (std::vector<std::string>{"Normal", "\xC3\x89t\xC3\xA9"}));
  // A first style "normal" only changes its letter case; "Normal " matches after trimming.
  EXPECT_EQ(names_of(named({"x", " normal "}).normalized()), (std::vector<std::string>{"Normal", "x"}));
  EXPECT_EQ(names_of(PlotStyleTable{"", "", PlotStyleKind::Named, {}}.normalized()),
            (std::vector<std::string>{"Normal"}));
}

TEST(PlotStyleTable, NamedLimit) {
  std::vector<std::string> many;
  for (int i = 0; i < 1024; ++i) many.push_back("S" + std::to_string(i));
  const PlotStyleTable n = named(many).normalized();
  ASSERT_EQ(n.styles.size(), 1024u);
  EXPECT_EQ(n.styles.front().name, "Normal");
  EXPECT_EQ(n.styles.back().name, "S1022");

  many.push_back("normal");  // the 1025th: cut before "Normal" is searched
  const PlotStyleTable m = named(many).normalized();
  ASSERT_EQ(m.styles.size(), 1024u);
  EXPECT_EQ(m.styles.back().name, "S1022");
}

TEST(PlotStyleTable, ColorDependentNormalisation) {
  PlotStyleTable t;
  for (int i = 0; i < 3; ++i) t.styles.push_back(PlotStyle::new_("mine" + std::to_string(i)));
  t.styles[2].grayscale = true;
  const PlotStyleTable n = t.normalized();
  ASSERT_EQ(n.styles.size(), 255u);
  EXPECT_EQ(n.styles[0].name, "Color_1");
  EXPECT_EQ(n.styles[2].name, "Color_3");
  EXPECT_TRUE(n.styles[2].grayscale);
  EXPECT_EQ(n.styles[254].name, "Color_255");
  EXPECT_EQ(n.kind, PlotStyleKind::ColorDependent);

  PlotStyleTable big;
  for (int i = 0; i < 300; ++i) big.styles.push_back(PlotStyle::new_("x"));
  EXPECT_EQ(big.normalized().styles.size(), 255u);
}

TEST(PlotStyleTable, FieldClamps) {
  PlotStyleTable t;
  t.name = "  " + std::string(300, 'n') + "  ";
  t.description = " " + std::string(300, 'd');
  PlotStyle s = PlotStyle::new_("x");
  s.screening = 150;
  s.lineweight = 300;
  s.linetype = "   ";
  s.description = std::string(256, 'e');
  t.styles.push_back(s);
  PlotStyle z = PlotStyle::new_("z");
  z.screening = 0;
  z.lineweight = 0;
  z.linetype = " DASHED ";
  t.styles.push_back(z);
  const PlotStyleTable n = t.normalized();
  EXPECT_EQ(n.name, std::string(255, 'n'));
  EXPECT_EQ(n.description, " " + std::string(254, 'd'));
  EXPECT_EQ(n.styles[0].screening, 100);
  EXPECT_EQ(n.styles[0].lineweight, 211);
  EXPECT_FALSE(n.styles[0].linetype);
  EXPECT_EQ(n.styles[0].description.size(), 255u);
  EXPECT_EQ(n.styles[1].screening, 0);
  EXPECT_EQ(n.styles[1].lineweight, 0);
  EXPECT_EQ(n.styles[1].linetype, "DASHED");

  // Names are cut by characters, not bytes.
  PlotStyleTable u;
  u.name.clear();
  for (int i = 0; i < 300; ++i) u.name += "\xC3\xA9";
  EXPECT_EQ(u.normalized().name.size(), 510u);
}

TEST(PlotStyleTable, Builtins) {
  struct Case {
    const char* name;
    const char* want;  // nullptr: none
  };
  const Case cases[] = {
      {" Grayscale ", "grayscale.ctb"}, {"monochrome", "monochrome.ctb"}, {"MONOCHROME.CTB", "monochrome.ctb"},
      {"default", "default.ctb"},       {"default.STB", "default.stb"},    {"monochrome.stb", "monochrome.stb"},
      {"x.CTB", nullptr},               {"default.ctbx", nullptr},         {"", nullptr},
      {".ctb", nullptr},
  };
  for (const auto& c : cases) {
    auto t = PlotStyleTable::builtin(c.name);
    if (!c.want) {
      EXPECT_FALSE(t) << c.name;
      continue;
    }
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(t->name, c.want);
    EXPECT_EQ(t->normalized(), *t) << c.name;
  }

  const auto mono = *PlotStyleTable::builtin("monochrome.ctb");
  EXPECT_EQ(mono.styles.size(), 255u);
  EXPECT_EQ(mono.styles[100].color, (Rgb{0, 0, 0}));
  EXPECT_EQ(mono.description, "Every colour prints black");

  const auto stb = *PlotStyleTable::builtin("default.stb");
  EXPECT_EQ(names_of(stb), (std::vector<std::string>{"Normal", "Black", "Screened 50%", "Thick"}));
  EXPECT_EQ(stb.styles[3].lineweight, 50);
  EXPECT_EQ(stb.styles[2].screening, 50);

  const auto mstb = *PlotStyleTable::builtin("monochrome.stb");
  EXPECT_EQ(names_of(mstb), (std::vector<std::string>{"Normal", "Screened 50%"}));
  EXPECT_EQ(mstb.styles[0].color, (Rgb{0, 0, 0}));
  EXPECT_EQ(mstb.kind, PlotStyleKind::Named);
}

TEST(PlotStyleTable, LookupAmongStored) {
  PlotStyleTable none_named;
  none_named.name = "None";
  PlotStyleTable def;
  def.name = "DEFAULT.ctb";
  def.description = "mine";
  PlotStyleTable mine;
  mine.name = "mine.ctb";
  const std::vector<PlotStyleTable> stored = {none_named, def, mine};

  for (const char* n : {"", "   ", "none", "NONE"}) EXPECT_FALSE(find_plot_style_table(stored, n)) << n;
  EXPECT_EQ(find_plot_style_table(stored, "default.ctb")->description, "mine");
  EXPECT_EQ(find_plot_style_table(stored, " MINE.CTB ")->name, "mine.ctb");
  EXPECT_FALSE(find_plot_style_table(stored, "mine"));
  EXPECT_EQ(find_plot_style_table(stored, "grayscale")->name, "grayscale.ctb");

  EXPECT_EQ(plot_style_table_names(stored),
            (std::vector<std::string>{"None", "DEFAULT.ctb", "mine.ctb", "monochrome.ctb", "grayscale.ctb",
                                      "default.stb", "monochrome.stb"}));
  EXPECT_EQ(plot_style_table_names({}).size(), 5u);
}

TEST(PlotStyle, ApplyColor) {
  PlotStyle gray = PlotStyle::new_("g");
  gray.grayscale = true;
  EXPECT_EQ(gray.apply_color({255, 0, 0}), (Rgb{54, 54, 54}));
  PlotStyle half = PlotStyle::new_("h");
  half.screening = 50;
  EXPECT_EQ(half.apply_color({0, 0, 0}), (Rgb{128, 128, 128}));
  PlotStyle zero = PlotStyle::new_("z");
  zero.screening = 0;
  EXPECT_EQ(zero.apply_color({10, 20, 30}), (Rgb{255, 255, 255}));
  PlotStyle plain = PlotStyle::new_("p");
  EXPECT_EQ(plain.apply_color({10, 20, 30}), (Rgb{10, 20, 30}));
  PlotStyle black = PlotStyle::new_("b");
  black.color = Rgb{0, 0, 0};
  EXPECT_EQ(black.apply_color({10, 20, 30}), (Rgb{0, 0, 0}));
}

TEST(PlotStyleTable, StyleChoice) {
  auto t = *PlotStyleTable::builtin("default.ctb");
  EXPECT_EQ(t.style_for_index(1)->name, "Color_1");
  EXPECT_EQ(t.style_for_index(0), nullptr);
  EXPECT_EQ(t.style_for_rgb({250, 2, 3})->name, "Color_1");  // nearest palette entry: red (1 before 10)
  auto stb = *PlotStyleTable::builtin("default.stb");
  EXPECT_EQ(stb.style_named("thick")->lineweight, 50);
  EXPECT_EQ(stb.style_named("Missing"), nullptr);
}
