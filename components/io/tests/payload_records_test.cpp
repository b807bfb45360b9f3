// Layer states and stored plot-style tables kept in the program's own records: their JSON form, the
// limits of the readers and the round trip through a saved file.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/payload_annotation.hpp"
#include "io/payload_records.hpp"

namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t;
  return out;
}

std::string states_payload(std::size_t count, int version = 1) {
  std::string out = "{\"version\":" + std::to_string(version) + ",\"states\":[";
  for (std::size_t i = 0; i < count; ++i) out += i ? ",{}" : "{}";
  return out + "]}";
}

doc::LayerState sample_state() {
  doc::LayerState s;
  s.name = "Plan \\ 1";
  s.current = "Walls";
  s.description = "ground floor";
  s.mask = 0x3F;
  doc::Layer walls = doc::Layer::new_("Walls");
  walls.lineweight = doc::Lineweight::hundredths(25);
  walls.color = doc::Color::from_rgb({10, 20, 30});
  walls.frozen = true;
  doc::Layer doors = doc::Layer::new_("Doors");
  doors.lineweight = doc::Lineweight::by_block();
  s.layers = {walls, doors};
  return s;
}

}  // namespace

TEST(PayloadRecords, LineweightJsonForms) {
  EXPECT_EQ(doc::lineweight_to_json(doc::Lineweight::hundredths(25)).dump(), R"({"mm100":25})");
  EXPECT_EQ(doc::lineweight_to_json(doc::Lineweight::by_layer()).dump(), R"("byLayer")");
  struct Case {
    const char* json;
    std::optional<doc::Lineweight> want;
  };
  for (Case c : {Case{R"("byLayer")", doc::Lineweight::by_layer()}, Case{R"("default")", doc::Lineweight::default_()},
                 Case{R"({"byBlock": null})", doc::Lineweight::by_block()},
                 Case{R"({"mm100": 211})", doc::Lineweight::hundredths(211)},
                 Case{R"({"mm100": 65535})", doc::Lineweight::hundredths(65535)}, Case{R"({"mm100": 70000})", {}},
                 Case{R"({"mm100": -1})", {}}, Case{R"({"mm100": 2.5})", {}}, Case{R"("mm100")", {}},
                 Case{R"("ByLayer")", {}}, Case{R"({"byBlock": 1})", {}}, Case{R"({"mm100": 5, "byLayer": null})", {}},
                 Case{"25", {}}, Case{"null", {}}})
    EXPECT_EQ(doc::lineweight_from_json(nlohmann::json::parse(c.json)), c.want) << c.json;
}

TEST(PayloadRecords, EncodeEscapesBackslashesAndCutsByCharacter) {
  auto texts = io::payload::encode_record(R"({"a":"x\\y\"z"})");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], R"({"a":"x\u005cy\"z"})");
  // 300 two-byte characters: pieces of 250 characters, never cut inside one.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";
  texts = io::payload::encode_record(wide);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].size(), 500u);
  EXPECT_EQ(texts[1].size(), 100u);
  EXPECT_EQ(io::payload::encode_record(""), std::vector<std::string>{""});
}

TEST(PayloadRecords, LayerStatesComeBackFromTheirRecord) {
  std::vector<doc::LayerState> states{sample_state(), doc::LayerState{"*hidden", {}, 0, "", ""}};
  auto texts = io::payload::layer_state_record(states);
  ASSERT_TRUE(texts);
  auto back = io::payload::read_layer_states(joined(*texts));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, states);
  EXPECT_FALSE(io::payload::layer_state_record({}));
}

TEST(PayloadRecords, ReadersRefuseWhatIsOutsideTheirLimits) {
  struct Case {
    std::string text;
    bool read;
  };
  const std::vector<Case> cases{
      {states_payload(0), true},
      {states_payload(100'000), true},
      {states_payload(100'001), false},
      {states_payload(1, 2), false},
      {states_payload(1) + " \n\t", true},
      {states_payload(1) + " {}", false},
      {"{\"states\":[]}", false},
      {"[]", false},
      {R"({"version":1,"states":[{"layers":[{"name":"A","lineweight":{"mm100":70000}}]}]})", false},
      {R"({"version":1,"states":[{"layers":[{"name":"A","lineweight":{"mm100":70}}]}]})", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(io::payload::read_layer_states(c.text).has_value(), c.read) << c.text.substr(0, 80);
  EXPECT_FALSE(io::payload::read_layer_states(std::string(io::payload::kMaxPayloadText + 1, ' ')));
}

TEST(PayloadRecords, PlotStyleTablesAreCountedAndBlankNamesDropped) {
  auto tables_payload = [](std::size_t count, const std::string& name) {
    std::string item = nlohmann::json(doc::plot_style_table_to_json(doc::PlotStyleTable{name, "", {}, {}})).dump();
    std::string out = "{\"version\":1,\"tables\":[";
    for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out + "]}";
  };
  EXPECT_TRUE(io::payload::read_plot_styles(tables_payload(1000, "a.ctb")));
  EXPECT_FALSE(io::payload::read_plot_styles(tables_payload(1001, "a.ctb")));
  auto blank = io::payload::read_plot_styles(tables_payload(2, "   "));
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->empty());
}

// Saved, read again and saved once more: the states and tables come back once, and a drawing that has
// dropped them does not get them back from the record it was read from.
TEST(PayloadRecords, DrawingKeepsItsStatesAndTablesThroughSaves) {
  doc::Drawing d = doc::Drawing::new_();
  d.layer_states = {sample_state()};
  d.plot_style_tables = {*doc::PlotStyleTable::builtin("monochrome.ctb")};
  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->layer_states, d.layer_states) << binary;
    ASSERT_EQ(back->plot_style_tables.size(), 1u);
    EXPECT_EQ(back->plot_style_tables[0], d.plot_style_tables[0].normalized());
    std::string again = io::dxf_bytes(*back, quill_dxf::DwgVersion::AC1032, false);
    std::size_t first = again.find("VELLMORE_LAYERSTATES");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(again.find("VELLMORE_LAYERSTATES", first + 1), std::string::npos) << "written twice";
    back->layer_states.clear();
    auto cleared = io::dxf_read::read_document(io::dxf_bytes(*back, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->layer_states.empty());
    EXPECT_EQ(cleared->plot_style_tables.size(), 1u);
  }
}

TEST(PayloadRecords, AnnotationStateTravelsInItsRecord) {
  doc::Drawing d = doc::Drawing::new_();
  d.header.set_text("CANNOSCALE", "1:1");
  d.header.set("ANNOALLVISIBLE", doc::HeaderValue(std::int64_t{1}));
  EXPECT_FALSE(io::payload::annotation_record(d)) << "the defaults make no record";
  d.header.set_text("CANNOSCALE", "1:50");
  d.header.set("ANNOALLVISIBLE", doc::HeaderValue(std::int64_t{0}));
  auto tag = std::make_shared<doc::Block>();
  tag->name = "Tag";
  tag->annotative = true;
  d.blocks["Tag"] = tag;
  doc::Text text;
  text.value = "Room";
  text.height = 2.5;
  doc::Entity note{doc::Handle(0x2F), {}, text};
  note.common.anno_scales = {{"1:1", 1.0, 1.0}, {"1:50", 1.0, 50.0}};
  d.model.insert(note);
  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back->header.get("CANNOSCALE"), doc::HeaderValue("1:50"));
    EXPECT_EQ(*back->header.get("ANNOALLVISIBLE"), doc::HeaderValue(std::int64_t{0}));
    ASSERT_NE(back->block("Tag"), nullptr);
    EXPECT_TRUE(back->block("Tag")->annotative);
    doc::EntityPtr e = back->model.get(doc::Handle(0x2F));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->common.anno_scales, note.common.anno_scales);
  }
}

TEST(PayloadRecords, AnnotationPayloadRulesOnReading) {
  // Whole payloads refused.
  for (std::string_view text : {R"({"version":2})", R"({"version":1,"version":1})", R"({"version":1} x)",
                                R"({"version":1,"objects":[{"handle":"2F"}]})", R"({"cannoscale":"1:1"})"})
    EXPECT_FALSE(io::payload::read_annotation(text)) << text;
  doc::Drawing d = doc::Drawing::new_();
  auto tag = std::make_shared<doc::Block>();
  tag->name = "Tag";
  d.blocks["Tag"] = tag;
  doc::Text text;
  d.model.insert(doc::Entity{doc::Handle(0x10), {}, text});
  d.model.insert(doc::Entity{doc::Handle(0x11), {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  auto p = io::payload::read_annotation(
      R"({"version":1,"annoallvisible":5,"blocks":["TAG","Nothing"],"objects":[)"
      R"({"handle":"10","scales":[{"name":"1:2","paperUnits":1,"drawingUnits":2},)"
      R"({"name":"1:2","paperUnits":1,"drawingUnits":3},{"name":"bad","paperUnits":0,"drawingUnits":1},)"
      R"({"name":"x","paperUnits":null,"drawingUnits":1},{"name":"2:1","paperUnits":2,"drawingUnits":1}]},)"
      R"({"handle":"11","scales":[{"name":"1:1","paperUnits":1,"drawingUnits":1}]},{"handle":"zz","scales":[]}]})");
  ASSERT_TRUE(p);
  io::payload::apply_annotation(d, *p);
  EXPECT_EQ(*d.header.get("ANNOALLVISIBLE"), doc::HeaderValue(std::int64_t{1}));
  EXPECT_TRUE(d.block("Tag")->annotative);
  std::vector<doc::AnnoScale> want{{"1:2", 1.0, 2.0}, {"2:1", 2.0, 1.0}};
  EXPECT_EQ(d.model.get(doc::Handle(0x10))->common.anno_scales, want);
  EXPECT_TRUE(d.model.get(doc::Handle(0x11))->common.anno_scales.empty()) << "a line takes no scales";
}
