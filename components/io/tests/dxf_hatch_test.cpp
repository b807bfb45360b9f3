// HATCH records: boundaries, pattern lines and gradients read; the record written from the model and
// read back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "dxf_entity_reading.hpp"
#include "dxf_round_trip.hpp"
#include "io/dxf_write_entities.hpp"

using io::test::only;
using io::test::read_records;

namespace {

constexpr double kPi = std::numbers::pi;

// One loop of line edges around the unit square, plus what the case adds.
const std::string kSquare =
    "91|1;92|1;93|4;72|1;10|0;20|0;11|1;21|0;72|1;10|1;20|0;11|1;21|1;72|1;10|1;20|1;11|0;21|1;72|1;10|0;20|1;11|0;21|0;"
    "97|0";

doc::Hatch hatch(const std::string& pairs) { return only<doc::Hatch>(read_records("0|HATCH;" + pairs)); }

}  // namespace

TEST(DxfHatch, Boundaries) {
  doc::Hatch square = hatch("2|solid;70|0;" + kSquare);
  EXPECT_TRUE(square.solid);
  EXPECT_EQ(square.pattern, "SOLID");
  ASSERT_EQ(square.loops.size(), 1u);
  EXPECT_EQ(square.loops[0].vertices.size(), 4u);  // shared corners once, the closing corner dropped
  EXPECT_TRUE(square.loops[0].outer);

  // Counter-clockwise and clockwise quarter arcs of radius 1.
  doc::Hatch ccw = hatch("91|1;92|0;93|1;72|2;10|0;20|0;40|1;50|0;51|90;73|1;97|0");
  ASSERT_EQ(ccw.loops[0].vertices.size(), 2u);
  EXPECT_NEAR(ccw.loops[0].vertices[0].bulge, std::tan(kPi / 8), 1e-15);
  EXPECT_NEAR(ccw.loops[0].vertices[1].p.y, 1.0, 1e-15);
  doc::Hatch cw = hatch("91|1;92|0;93|1;72|2;10|0;20|0;40|1;50|0;51|90;73|0;97|0");
  EXPECT_NEAR(cw.loops[0].vertices[0].bulge, -std::tan(kPi / 8), 1e-15);
  EXPECT_NEAR(cw.loops[0].vertices[1].p.y, -1.0, 1e-15);
  // A full circle: start and midpoint with bulge 1; the end point repeats the start and is dropped.
  doc::Hatch circle = hatch("91|1;92|0;93|1;72|2;10|0;20|0;40|1;50|30;51|30;73|1;97|0");
  ASSERT_EQ(circle.loops[0].vertices.size(), 2u);
  EXPECT_NEAR(circle.loops[0].vertices[0].bulge, 1.0, 1e-15);
  EXPECT_NEAR(circle.loops[0].vertices[1].bulge, 1.0, 1e-15);

  // Polyline paths: bulges only when 72 says so, the repeated closing vertex dropped, sources kept.
  doc::Hatch pl = hatch("91|1;92|2;72|1;73|1;93|3;10|0;20|0;42|0.5;10|4;20|0;10|0;20|0;97|2;330|1A;330|zz");
  ASSERT_EQ(pl.loops[0].vertices.size(), 2u);
  EXPECT_EQ(pl.loops[0].vertices[0].bulge, 0.5);
  EXPECT_EQ(pl.loops[0].sources, (std::vector<doc::Handle>{doc::Handle(0x1A)}));
  EXPECT_EQ(hatch("91|1;92|2;93|1;10|3;20|4;97|0").loops[0].vertices.size(), 1u);
}

TEST(DxfHatch, CutShortRecordsStayAsRead) {
  for (const char* pairs : {"2|X", "91|2;92|2;93|1;10|0;20|0;97|0", "91|1;92|2", "91|1;92|2;93|3;10|0;20|0",
                            "91|1;92|2;93|1;10|0", "91|1;92|0;93|2;72|1;10|0;20|0;11|1;21|1"}) {
    auto got = read_records(std::string("0|HATCH;") + pairs);
    ASSERT_EQ(got.size(), 1u) << pairs;
    EXPECT_TRUE(std::holds_alternative<doc::Unknown>(got[0].entity.kind)) << pairs;
  }
  // Absurd counts are clamped before anything is sized by them.
  auto huge = read_records("0|HATCH;91|99999999999;92|2;93|99999999999;10|0;20|0");
  EXPECT_TRUE(std::holds_alternative<doc::Unknown>(huge.at(0).entity.kind));
}

TEST(DxfHatch, PatternsAndGradients) {
  doc::Hatch p = hatch("2|ansi31;70|0;" + kSquare + ";75|0;76|1;52|0;41|2;77|0;78|1;53|45;43|0;44|0;45|-4.4901280605;"
                       "46|4.4901280605;79|0;98|0");
  ASSERT_EQ(p.pattern_lines.size(), 1u);
  EXPECT_EQ(p.pattern, "ANSI31");
  EXPECT_NEAR(p.pattern_lines[0].angle, 45.0, 1e-12);
  EXPECT_NEAR(p.pattern_lines[0].delta.x, 0.0, 1e-9);
  EXPECT_NEAR(p.pattern_lines[0].delta.y, 3.175, 1e-9);
  EXPECT_EQ(p.scale, 2.0);

  doc::Hatch g = hatch("2|SOLID;70|1;" + kSquare + ";450|1;460|0.5;461|1;463|0;63|1;463|1;421|65280;470|CYLINDER");
  ASSERT_TRUE(g.gradient);
  EXPECT_EQ(g.gradient->name, "CYLINDER");
  EXPECT_EQ(g.gradient->angle, 0.5);
  EXPECT_FALSE(g.gradient->centered);
  EXPECT_EQ(g.gradient->color1, doc::Color::from_index(1));
  EXPECT_EQ(g.gradient->color2, doc::Color::from_rgb({0, 255, 0}));
  EXPECT_FALSE(hatch("2|SOLID;" + kSquare + ";450|0;1001|VELLMORE;1000|GRADIENT").gradient);
  EXPECT_TRUE(hatch("2|SOLID;" + kSquare + ";1001|VELLMORE;1000|GRADIENT").gradient);
}

TEST(DxfHatch, BudgetMakesCurvedEdgesCoarse) {
  quill_dxf::DxfTags tags = io::test::tags_of("91|1;92|0;93|1;72|3;10|0;20|0;11|2;21|0;40|0.5;50|0;51|360;73|1;97|0");
  std::uint64_t none = 0, coarse = 0;
  auto h = io::dxf_read::convert_hatch(tags, none, coarse);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->loops[0].vertices.size(), 9u - 1u);  // nine points, the closing one dropped
  EXPECT_EQ(coarse, 1u);
  std::uint64_t plenty = 1000;
  coarse = 0;
  auto fine = io::dxf_read::convert_hatch(tags, plenty, coarse);
  EXPECT_GT(fine->loops[0].vertices.size(), 9u);
  EXPECT_LT(plenty, 1000u);
  EXPECT_EQ(coarse, 0u);
}

TEST(DxfHatch, HatchesComeBackAsWritten) {
  doc::HatchLoop outer{{{{0, 0}, 0.5, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}}, true, {}};
  doc::HatchLoop hole{{{{2, 2}, 0, 0, 0}, {{4, 2}, 0, 0, 0}, {{4, 4}, 0, 0, 0}}, false, {}};
  doc::Hatch pattern;
  pattern.pattern = "ANSI31";
  pattern.loops = {outer, hole};
  pattern.scale = 2;
  pattern.angle = kPi / 6;
  pattern.origin = {5, 1};
  pattern.background = doc::Color::from_index(3);
  pattern.pattern_lines = {{45, {0, 0}, {0, 3.175}, {}}, {0, {1, 2}, {0.5, 1}, {1, -0.5, 0}}};
  doc::Hatch solid;
  solid.pattern = "SOLID";
  solid.solid = true;
  solid.loops = {outer};
  solid.elevation = 3;
  solid.gradient = doc::Gradient{"CYLINDER", doc::Color::from_rgb({200, 10, 10}), doc::Color::from_index(7), 0.25, false};
  doc::Drawing d = doc::Drawing::new_();
  std::uint64_t h = 0x100;
  for (geom::Vec3 n : {geom::Vec3{0, 0, 1}, geom::Vec3{0, 0, -1}})
    for (const doc::Hatch& x : {pattern, solid}) {
      doc::Entity e{doc::Handle(h++), {}, x};
      e.common.extrusion = n;
      d.model.insert(e);
    }
  for (const auto& diff : io::test::model_round_trip_diffs(d)) ADD_FAILURE() << diff;
}

TEST(DxfHatch, AssociativeHatchesNameOnlyBoundariesPresent) {
  doc::Drawing d = doc::Drawing::new_();
  d.model.insert(doc::Entity{doc::Handle(0x100), {}, doc::Circle{{0, 0, 0}, 1}});
  doc::Hatch h;
  h.solid = true;
  h.pattern = "SOLID";
  h.associative = true;
  h.loops = {{{{{1, 0}, 1, 0, 0}, {{-1, 0}, 1, 0, 0}}, true, {doc::Handle(0x100), doc::Handle(0x999)}}};
  d.model.insert(doc::Entity{doc::Handle(0x101), {}, h});
  auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back);
  const doc::Hatch* got = nullptr;
  for (const auto& e : back->model)
    if (auto* x = std::get_if<doc::Hatch>(&e->kind)) got = x;
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->loops[0].sources, (std::vector<doc::Handle>{doc::Handle(0x100)}));
}

TEST(DxfHatch, BoundaryReactorsStayInTheHatchsSpace) {
  doc::Drawing d = doc::Drawing::new_();
  d.layouts.push_back(doc::PaperLayout::new_("Sheet", 1));
  d.model.insert(doc::Entity{doc::Handle(0x100), {}, doc::Circle{{0, 0, 0}, 1}});
  d.model.insert(doc::Entity{doc::Handle(0x101), {}, doc::Circle{{5, 0, 0}, 1}});
  d.layouts[0].entities.insert(doc::Entity{doc::Handle(0x102), {}, doc::Circle{{0, 0, 0}, 1}});
  auto hatch = [](bool associative, std::vector<std::vector<doc::Handle>> loops) {
    doc::Hatch h;
    h.solid = true;
    h.associative = associative;
    for (auto& sources : loops) h.loops.push_back({{}, true, std::move(sources)});
    return h;
  };
  // Two loops naming one circle, the hatch itself and a circle of the paper layout; a second hatch on
  // the same circle; a hatch that is not associative.
  d.model.insert(doc::Entity{doc::Handle(0x200), {},
                             hatch(true, {{doc::Handle(0x100), doc::Handle(0x200)}, {doc::Handle(0x100), doc::Handle(0x102)}})});
  d.model.insert(doc::Entity{doc::Handle(0x201), {}, hatch(true, {{doc::Handle(0x100)}})});
  d.model.insert(doc::Entity{doc::Handle(0x202), {}, hatch(false, {{doc::Handle(0x101)}})});
  io::dxf_write::TagWriter w;
  io::dxf_write::add_hatch_reactors(w, d);
  std::unordered_map<std::uint64_t, std::vector<std::string>> want{{0x100, {"200", "201"}}};
  EXPECT_EQ(w.reactors, want);
}
