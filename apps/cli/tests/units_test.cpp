// The console program's own pieces in process: option values, {last} chaining, the floorplan.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "../src/subcommands.hpp"
#include "../src/values.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/cmd/sample_drawing.hpp"

namespace cli {
namespace {

using json = nlohmann::ordered_json;

TEST(OptionValues, Window) {
  auto w = parse_window("0,0,10,5");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->x1, 10);
  EXPECT_EQ(parse_window("0,0,0,5").error(), "need x0 < x1 and y0 < y1 (lower-left corner first)");
  EXPECT_EQ(parse_window("0,0,10,5,").error(), "expected four numbers x0,y0,x1,y1");
  EXPECT_EQ(parse_window("0,0,1e400,5").error(), "x1 must be a finite number, got `1e400`");
  EXPECT_EQ(parse_window("0,0,1e-12,1").error().rfind("export window: width and height must be positive", 0), 0u);
  EXPECT_TRUE(parse_window("-10,+0,1E1,.5"));
  EXPECT_FALSE(parse_window("0x10,0,20,5"));
}

TEST(OptionValues, HostPortCommandToleranceAndPerfTarget) {
  EXPECT_EQ(parse_host_port("  127.0.0.1:7979 ").value(), "127.0.0.1:7979");
  for (const char* ok : {"localhost:0", "[::1]:+80", "a:b:80"}) EXPECT_TRUE(parse_host_port(ok)) << ok;
  for (const char* bad : {":80", "[]:80", "a:", "a:+", "a:65536", "a:8x", "-a:80", "nocolon"})
    EXPECT_FALSE(parse_host_port(bad)) << bad;
  auto line = parse_cmd("line");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->params, json::object());
  EXPECT_EQ(parse_cmd("zoom [1,2]")->params, json::array({1, 2}));
  EXPECT_FALSE(parse_cmd("line "));
  EXPECT_FALSE(parse_cmd(""));
  for (const char* ok : {"0", "-0", "0.5", "1e-9"}) EXPECT_TRUE(parse_tolerance(ok)) << ok;
  for (const char* bad : {"-1", "inf", "NaN", "1e400", " 1"}) EXPECT_FALSE(parse_tolerance(bad)) << bad;
  EXPECT_EQ(parse_perf_target("0").count, 1u);
  EXPECT_EQ(parse_perf_target("25000000").count, 20'000'000u);
  EXPECT_EQ(parse_perf_target("+42").count, 42u);
  EXPECT_FALSE(parse_perf_target("18446744073709551616").count);
  EXPECT_FALSE(parse_perf_target("12ab").count);
}

TEST(Chaining, LastIsReplacedEverywhereAndOnlyWhole) {
  const json params = json::parse(R"({"a":"{last}","b":["{last}",{"c":"{last}"}],"d":"{LAST}","e":" {last}","{last}":1})");
  auto out = substitute_last(params, doc::Handle{0x2A});
  ASSERT_TRUE(out);
  EXPECT_EQ((*out)["a"], "2A");
  EXPECT_EQ((*out)["b"][1]["c"], "2A");
  EXPECT_EQ((*out)["d"], "{LAST}");
  EXPECT_EQ((*out)["e"], " {last}");
  EXPECT_TRUE(out->contains("{last}"));
  EXPECT_FALSE(substitute_last(params, std::nullopt));
  EXPECT_TRUE(substitute_last(json{{"x", 1}}, std::nullopt));
}

TEST(Chaining, HarvestFindsLiveHandlesUnderHandleKeys) {
  engine::Session s;
  s.add_document("Bracket", engine::make_sample_drawing());
  // 100 and 101 are live entities of the sample; FFFF is not.
  auto last = [&](const char* text) {
    auto h = harvest_result(json::parse(text), s);
    return h.empty() ? std::string() : h.back().to_hex();
  };
  EXPECT_EQ(last(R"({"viewports":["101"],"handle":"100"})"), "101");  // keys in byte order
  EXPECT_EQ(last(R"({"count":"100"})"), "");
  EXPECT_EQ(last(R"("100")"), "100");
  EXPECT_EQ(last(R"(["100","101"])"), "101");
  EXPECT_EQ(last(R"(["100",5])"), "");
  EXPECT_EQ(last(R"({"result":{"handles":["100"]}})"), "100");
  EXPECT_EQ(last(R"({"handles":[{"handle":"101"}]})"), "101");
  EXPECT_EQ(last(R"({"handle":"FFFF"})"), "");
}

TEST(Samples, FloorplanAndBracket) {
  const doc::Drawing plan = make_floorplan_drawing();
  EXPECT_EQ(plan.model.count(), 16u);
  ASSERT_EQ(plan.layers.size(), 7u);
  EXPECT_EQ(plan.layers[2].name, "A-WALL");
  EXPECT_EQ(plan.header.int_or("LUNITS", 0), 4);
  const doc::Drawing bracket = engine::make_sample_drawing();
  EXPECT_EQ(bracket.model.count(), 46u);
  EXPECT_EQ(bracket.layers.size(), 9u);
  EXPECT_EQ(bracket.linetypes.size(), 36u);
  EXPECT_EQ(bracket.header.text_or("CLAYER", ""), "Outline");
  EXPECT_EQ(bracket.dim_styles.front().decimals, 2);
}

TEST(Notes, LeftOutRecordsAndEntitiesNotDrawn) {
  doc::Drawing d = doc::Drawing::new_();
  EXPECT_EQ(load_notes(d, "in.dxf"), std::nullopt);
  d.skip_counts["B"] = 3;
  d.skip_counts["A"] = 1;
  EXPECT_EQ(load_notes(d, "in.dxf"), "in.dxf: 4 records could not be read and are left out (A: 1, B: 3)");
  (void)d.add_entity(std::nullopt, doc::Common{}, doc::Unknown{"ACAD_PROXY_ENTITY", {}});
  EXPECT_EQ(drawing_notes(d, "in.dxf"), "in.dxf: 1 entity not drawn (ACAD_PROXY_ENTITY: 1)");
}

}  // namespace
}  // namespace cli

#include <cstdlib>

#include "engine/settings_folder.hpp"
#include "fonts/settings.hpp"

namespace cli {
namespace {

TEST(SettingsOptions, ApplyHandsThemToTheEngineAndTheFonts) {
  Settings none;
  none.config_dir = "";
  none.apply();
  EXPECT_EQ(engine::settings_folder(), std::nullopt);
  Settings blanks;
  blanks.config_dir = "  ";
  blanks.fontalt = " . ";
  blanks.fontfallback = "Noto Sans, DejaVu Sans;;Arial";
  blanks.apply();
  EXPECT_EQ(engine::settings_folder(), std::nullopt);
  EXPECT_EQ(fonts::font_alt(), "");
  EXPECT_EQ(fonts::font_fallback_names(), (std::vector<std::string>{"Noto Sans", "DejaVu Sans", "Arial"}));
  Settings typed;
  typed.config_dir = " d ";
  typed.fontalt = "simplex.shx";
  typed.apply();
  EXPECT_EQ(engine::settings_folder(), std::filesystem::path(" d "));  // untrimmed, as typed
  EXPECT_EQ(fonts::font_alt(), "simplex.shx");
  EXPECT_TRUE(fonts::font_fallback_names().empty());  // absent: no list
  ::setenv("APPDATA", "/appdata", 1);
  Settings defaults;
  defaults.apply();
  EXPECT_EQ(engine::settings_folder(), std::filesystem::path("/appdata/Vellmore"));
  ::unsetenv("APPDATA");
}

}  // namespace
}  // namespace cli

namespace cli {
namespace {

TEST(ExportFraming, CurrentViewAndRunSnapshot) {
  engine::Session s;
  s.add_document("d", doc::Drawing::new_());
  s.documents[0].set_view(engine::View{{10, 5}, 20, 0});
  FramingArgs current;
  current.view = ViewMode::Current;
  auto w = export_window(s, current, nullptr);
  ASSERT_TRUE(w && *w);
  EXPECT_EQ((**w).x0, -5);
  EXPECT_EQ((**w).y0, -5);
  EXPECT_EQ((**w).x1, 25);
  EXPECT_EQ((**w).y1, 15);
  FramingArgs extents;
  extents.view = ViewMode::Extents;
  EXPECT_FALSE(*export_window(s, extents, nullptr));
  // In run, a view the steps left as it was means the extents; a changed one is shown.
  const auto snapshot = snapshot_views(s);
  EXPECT_FALSE(*export_window(s, FramingArgs{}, &snapshot));
  s.documents[0].set_view(engine::View{{0, 0}, 8, 0});
  auto moved = export_window(s, FramingArgs{}, &snapshot);
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ((**moved).y1, 4);
  engine::Session empty;
  EXPECT_EQ(export_window(empty, current, nullptr).error().text, "--view current: the drawing has no model-space view");
}

}  // namespace
}  // namespace cli
