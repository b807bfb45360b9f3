#include <gtest/gtest.h>

#include <limits>

#include "doc/plotstyle.hpp"
#include "doc/plotter.hpp"

using namespace doc;

namespace {
std::string read_error(std::string_view text) {
  auto c = PlotterConfig::from_json_bytes(text);
  return c ? std::string("(read)") : c.error();
}
DevicePaper paper(std::string name, double w, double h, std::array<double, 4> m = {0, 0, 0, 0}) {
  return {std::move(name), w, h, m};
}
}  // namespace

TEST(PlotterFile, Refusals) {
  const std::string no_marker = "not a Vellmore plotter configuration (no `vellmorePlotter`)";
  struct Case {
    std::string text;
    std::string want;  // whole message, or its start followed by "*"
  };
  const Case cases[] = {
      {"{}", no_marker},
      {"[1]", no_marker},
      {R"({"vellmorePlotter":1.0,"name":"a"})", no_marker},
      {R"({"vellmorePlotter":"1","name":"a"})", no_marker},
      {R"({"vellmorePlotter":-1,"name":"a"})", no_marker},
      {R"({"vellmorePlotter":2})", "plotter configuration format version 2 is newer than this Vellmore reads"},
      {R"({"vellmorePlotter":0})", "plotter configuration format version 0 is newer than this Vellmore reads"},
      {"{\"vellmorePlotter\":", "not a Vellmore plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","resolution":1e400})", "not a Vellmore plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","output":"PDF"})", "bad plotter configuration: unknown variant `PDF`*"},
      {R"({"vellmorePlotter":1,"name":"a","resolution":300.5})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","resolution":-3})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","resolution":4294967296})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":null})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","papers":[{"margins":[1,2,3]}]})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1,"name":"a","papers":[["x",1,2,[0,0,0,0],5]]})", "bad plotter configuration: *"},
      {R"({"vellmorePlotter":1})", "the plotter configuration has no name"},
      {R"({"vellmorePlotter":1,"name":" \u0001 "})", "the plotter configuration has no name"},
  };
  for (const auto& c : cases) {
    const std::string got = read_error(c.text);
    if (c.want.ends_with('*')) {
      EXPECT_TRUE(got.starts_with(c.want.substr(0, c.want.size() - 1))) << c.text << " -> " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.text;
    }
  }
}

TEST(PlotterFile, SizeLimit) {
  std::string text = R"({"vellmorePlotter":1,"name":"a","description":")";
  const std::string tail = "\"}";
  text += std::string(1'048'576 - text.size() - tail.size(), 'd') + tail;
  auto ok = PlotterConfig::from_json_bytes(text);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->description.size(), 1000u);
  EXPECT_EQ(read_error(text + "\n"), "the plotter configuration file is too large");
}

TEST(PlotterFile, Defaults) {
  auto c = PlotterConfig::from_json_bytes(R"({"vellmorePlotter":1,"name":"Mine"})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->output, PlotOutput::Pdf);
  EXPECT_EQ(c->resolution, 300u);
  EXPECT_EQ(c->orientation, Orientation::Landscape);
  EXPECT_TRUE(c->papers.empty());
  EXPECT_EQ(c->default_paper, "");
  EXPECT_EQ(c->default_paper_record(), nullptr);

  auto full = PlotterConfig::from_json_bytes(
      R"({"vellmorePlotter":1,"name":"P","output":{"svg":null},"orientation":"portrait","resolution":9600,
          "papers":[{"name":"A3","width":297,"height":420},["B",100],{}],"defaultPaper":"b","other":1})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->output, PlotOutput::Svg);
  EXPECT_EQ(full->orientation, Orientation::Portrait);
  EXPECT_EQ(full->resolution, 2400u);
  ASSERT_EQ(full->papers.size(), 3u);
  EXPECT_EQ(full->papers[1], paper("B", 100, 297));
  EXPECT_EQ(full->papers[2].name, "User (210.00 x 297.00 MM)");
  EXPECT_EQ(full->default_paper, "B");
}

TEST(PlotterConfig, PaperNormalisation) {
  struct Case {
    DevicePaper in;
    DevicePaper want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {paper("p", 500, 300), paper("p", 300, 500)},
      {paper("p", -5, 9000), paper("p", 1, 5080)},
      {paper("p", nan, 100), paper("p", 1, 100)},
      {paper("p", 400, 600, {200, 0, 200, 0}), paper("p", 400, 600)},
      {paper("p", 400, 600, {10, 300, 10, 300}), paper("p", 400, 600)},
      {paper("p", 400, 600, {-1, nan, 2000, 5}), paper("p", 400, 600)},  // 0 + 1000 >= 400: all cleared
      {paper("p", 400, 600, {-1, nan, 20, 5}), paper("p", 400, 600, {0, 0, 20, 5})},
      {paper("  ", 210, 297), paper("User (210.00 x 297.00 MM)", 210, 297)},
      {paper(" A\tB\x01 ", 210, 297), paper("AB", 210, 297)},  // a tab is a control character
  };
  for (const auto& c : cases) EXPECT_EQ(c.in.normalized(), c.want) << c.in.name;
}

TEST(PlotterConfig, Normalisation) {
  PlotterConfig c;
  c.name = "  Plot\x7F" "ter ";
  c.description = "line\nnext\x02";
  c.resolution = 10;
  c.papers = {paper("ISO A4", 210, 297), paper("iso_a4", 100, 100)};
  for (int i = 0; i < 600; ++i) c.papers.push_back(paper("P" + std::to_string(i), 100, 100));
  c.default_paper = "iso a4";
  const PlotterConfig n = c.normalized();
  EXPECT_EQ(n.name, "Plotter");
  EXPECT_EQ(n.description, "line\nnext");
  EXPECT_EQ(n.resolution, 50u);
  ASSERT_EQ(n.papers.size(), 511u);  // the duplicate is dropped, then the 513th and later are never looked at
  EXPECT_EQ(n.papers[0].name, "ISO A4");
  EXPECT_EQ(n.papers.back().name, "P509");
  EXPECT_EQ(n.default_paper, "ISO A4");

  c.default_paper = "nothing";
  EXPECT_EQ(c.normalized().default_paper, "ISO A4");
  EXPECT_EQ(c.paper("ISO_A 4"), &c.papers[0]);
  EXPECT_EQ(c.paper(" - "), nullptr);
}

TEST(PlotterConfig, NamesAndKeys) {
  EXPECT_EQ(plotter::paper_key("ISO A4"), "isoa4");
  EXPECT_EQ(plotter::paper_key("iso-a4"), "isoa4");
  EXPECT_EQ(plotter::paper_key("ISO_A 4"), "isoa4");
  EXPECT_EQ(plotter::paper_key("A\xC2\xA0" "4"), "a4");  // a no-break space is white space
  EXPECT_EQ(plotter::clean_name(std::string(150, 'n')).size(), 100u);
  EXPECT_EQ(plotter::file_name("Plotter 2/A1"), "Plotter 2_A1.plotter.json");
  EXPECT_EQ(plotter::file_name("A.B"), "A_B.plotter.json");
  EXPECT_EQ(plotter::file_name("   "), std::nullopt);
  EXPECT_EQ(plotter::file_name("\xC3\xA9t\xC3\xA9 (x+1), -2"), "\xC3\xA9t\xC3\xA9 (x+1), -2.plotter.json");
  EXPECT_EQ(plotter::file_name("../../etc/passwd"), "______etc_passwd.plotter.json");
  EXPECT_EQ(parse_plot_output("  PDF "), PlotOutput::Pdf);
  EXPECT_EQ(parse_plot_output("Svg"), PlotOutput::Svg);
  EXPECT_EQ(parse_plot_output("jpeg"), std::nullopt);
}

TEST(PlotterFile, WriteAndReadBack) {
  PlotterConfig c;
  c.name = "Mine";
  c.output = PlotOutput::Png;
  c.papers = {paper("A4", 210, 297, {5, 5, 5, 5})};
  const std::string text = c.to_json_text();
  EXPECT_EQ(text,
            "{\n"
            "  \"defaultPaper\": \"A4\",\n"
            "  \"description\": \"\",\n"
            "  \"name\": \"Mine\",\n"
            "  \"orientation\": \"landscape\",\n"
            "  \"output\": \"png\",\n"
            "  \"papers\": [\n"
            "    {\n"
            "      \"height\": 297.0,\n"
            "      \"margins\": [\n"
            "        5.0,\n"
            "        5.0,\n"
            "        5.0,\n"
            "        5.0\n"
            "      ],\n"
            "      \"name\": \"A4\",\n"
            "      \"width\": 210.0\n"
            "    }\n"
            "  ],\n"
            "  \"resolution\": 300,\n"
            "  \"vellmorePlotter\": 1\n"
            "}");
  auto back = PlotterConfig::from_json_bytes(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c.normalized());

  PlotterConfig unnamed;
  EXPECT_EQ(read_error(unnamed.to_json_text()), "the plotter configuration has no name");
}

TEST(PlotterFile, DamagedFilesNeverThrow) {
  // Every single-byte change of a valid file is either read or refused with a message.
  PlotterConfig c;
  c.name = "Mine";
  c.papers = {paper("A4", 210, 297, {5, 5, 5, 5})};
  const std::string good = c.to_json_text();
  PlotStyleTable t = *PlotStyleTable::builtin("default.stb");
  const std::string good_table = t.to_json_text();
  for (char replacement : {'\0', '"', '9', '-', '}', '\xFF', 'e'}) {
    for (std::size_t i = 0; i < good.size(); ++i) {
      std::string bad = good;
      bad[i] = replacement;
      EXPECT_NO_THROW((void)PlotterConfig::from_json_bytes(bad)) << i;
    }
    for (std::size_t i = 0; i < good_table.size(); i += 3) {
      std::string bad = good_table;
      bad[i] = replacement;
      EXPECT_NO_THROW((void)PlotStyleTable::from_json_bytes(bad)) << i;
    }
  }
}
