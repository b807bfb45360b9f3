#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/clipboard.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using test::error_of;
using test::run;

namespace {

doc::Handle line_on(Session& s, const char* layer, geom::Vec2 a, geom::Vec2 b) {
  doc::Common c;
  c.layer = layer;
  return *s.add_entity_in_space(std::nullopt, c, doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}});
}

doc::Drawing& mut(Session& s) { return doc::make_mut(s.current()->drawing); }

void add_block(doc::Drawing& d, const char* name, std::vector<doc::EntityKind> kinds) {
  doc::Block b = doc::Block::new_(name);
  std::uint64_t h = 0xB000 + d.blocks.size() * 0x10;
  for (auto& k : kinds) b.entities.insert(doc::Entity{doc::Handle{h++}, doc::Common{}, std::move(k)});
  d.blocks[name] = std::make_shared<doc::Block>(std::move(b));
}

doc::Insert ref(const char* block, double x = 0) {
  doc::Insert i;
  i.block = block;
  i.insert = {x, 0, 0};
  return i;
}

Json hexes(std::initializer_list<doc::Handle> hs) {
  Json out = Json::array();
  for (auto h : hs) out.push_back(h.to_hex());
  return out;
}

const doc::Line& line_of(const Session& s, const Json& hex) {
  return std::get<doc::Line>(test::drawing(s).entity(*ops::handle_value(hex))->kind);
}

}  // namespace

TEST(Clipboard, CopyCollectsEachObjectOnceWithItsLowerLeftBase) {
  Session s = test::session_with_drawing();
  const doc::Handle a = line_on(s, "0", {2, 3}, {5, 1});
  EXPECT_EQ(run(s, "copyclip", Json{{"handles", hexes({a, a})}}.dump().c_str()), Json::parse(R"({"copied": 1})"));
  EXPECT_EQ(s.clipboard.base, (geom::Vec2{2, 1}));
  EXPECT_EQ(s.clipboard.serial, 1u);
  EXPECT_TRUE(s.current()->undo.empty());
  EXPECT_EQ(run(s, "copyclip", R"({"handles": ["FFFF"]})"), Json::parse(R"({"copied": 0})"));
  EXPECT_TRUE(s.clipboard.empty());
  EXPECT_EQ(s.clipboard.serial, 2u);
  EXPECT_EQ(error_of(s, "copybase", "{}"), "invalid parameters for `copybase`: `base` ([x, y]) is required");
}

TEST(Clipboard, CutLeavesObjectsOnLockedLayers) {
  Session s = test::session_with_drawing();
  const doc::Handle a = line_on(s, "A", {0, 0}, {1, 0});
  const doc::Handle b = line_on(s, "B", {0, 1}, {1, 1});
  const doc::Handle c = line_on(s, "Locked", {0, 2}, {1, 2});
  const doc::Handle d = line_on(s, "Locked2", {0, 3}, {1, 3});
  for (auto& l : mut(s).layers)
    if (l.name.starts_with("Locked")) l.locked = true;
  const std::string both_locked = Json{{"handles", hexes({c, d})}}.dump();
  EXPECT_EQ(run(s, "cutclip", both_locked.c_str()),
            Json::parse(R"({"cut": 0, "message": "2 objects were on a locked layer. Nothing was cut."})"));
  EXPECT_EQ(s.clipboard.serial, 0u);

  s.set_selection({a, b, c});
  EXPECT_EQ(run(s, "cutclip", "{}"), Json::parse(R"({"cut": 2, "message": "1 object was on a locked layer."})"));
  EXPECT_FALSE(test::drawing(s).entity(a));
  EXPECT_TRUE(test::drawing(s).entity(c));
  EXPECT_EQ(s.clipboard.entities.size(), 2u);
  ASSERT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(s.current()->undo.back().label, "Cut");
}

TEST(Clipboard, PasteMovesTheBasePointOntoTheGivenPoint) {
  Session s = test::session_with_drawing();
  const doc::Handle a = line_on(s, "0", {0, 0}, {1, 0});
  EXPECT_EQ(error_of(s, "pasteclip", "{}"), "command `pasteclip` is not available right now: the clipboard is empty");
  run(s, "copybase", Json{{"handles", hexes({a})}, {"base", {10, 0}}}.dump().c_str());
  EXPECT_EQ(error_of(s, "pasteorig", "{}"),
            "command `pasteorig` is not available right now: the clipboard holds objects from this drawing; Paste to Original "
            "Coordinates pastes into another drawing");
  const Json pasted = run(s, "pasteclip", R"({"at": [20, 0]})");
  ASSERT_EQ(pasted["handles"].size(), 1u);
  EXPECT_EQ(line_of(s, pasted["handles"][0]).a.x, 10.0);
  EXPECT_EQ(s.current()->selection, std::vector<doc::Handle>{*ops::handle_value(pasted["handles"][0])});
  EXPECT_EQ(s.current()->undo.back().label, "Paste");
  // `at` that is no point: the original coordinates.
  EXPECT_EQ(line_of(s, run(s, "pasteclip", R"({"at": "nowhere"})")["handles"][0]).a.x, 0.0);

  const Json block = run(s, "pasteblock", R"({"at": [5, 5]})");
  const std::string name = block["block"];
  EXPECT_TRUE(name.starts_with("A$C"));
  EXPECT_EQ(name.size(), 11u);
  const auto blk = test::drawing(s).block(name);
  ASSERT_TRUE(blk);
  EXPECT_EQ(blk->base, (doc::Vec3{10, 0, 0}));
  EXPECT_EQ(blk->entities.count(), 1u);
  const auto& ins = std::get<doc::Insert>(test::drawing(s).entity(*ops::handle_value(block["handle"]))->kind);
  EXPECT_EQ(ins.insert, (doc::Vec3{5, 5, 0}));
}

// A cut in one drawing and a paste in another carry layers, linetypes, styles and blocks; the target's
// own definitions of the same names win.
TEST(Clipboard, PasteIntoAnotherDrawingBringsItsDefinitions) {
  Session s = test::session_with_drawing();
  doc::Drawing& src = mut(s);
  doc::Layer walls = doc::Layer::new_("Walls");
  walls.color = doc::Color::from_index(1);
  walls.linetype = "Dashed";
  src.layers.push_back(walls);
  doc::Linetype dashed;
  dashed.name = "Dashed";
  src.linetypes.push_back(dashed);
  doc::TextStyle notes;
  notes.name = "Notes";
  src.text_styles.push_back(notes);
  add_block(src, "Inner", {doc::Line{{0, 0, 0}, {1, 1, 0}}});
  add_block(src, "Outer", {ref("Inner")});
  add_block(src, "Unused", {doc::Line{}});
  add_block(src, "*U7", {doc::Circle{{0, 0, 0}, 1}});
  doc::Common on_walls;
  on_walls.layer = "Walls";
  const doc::Handle l = *s.add_entity_in_space(std::nullopt, on_walls, doc::Line{{0, 0, 0}, {3, 0, 0}});
  doc::Text t;
  t.style = "Notes";
  const doc::Handle tx = test::add(s, t);
  const doc::Handle outer = test::add(s, ref("Outer"));
  const doc::Handle anon = test::add(s, ref("*U7"));
  doc::Common nowhere;
  nowhere.layer = "Nowhere";
  const doc::Handle lost = *s.add_entity_in_space(std::nullopt, nowhere, doc::Line{});
  mut(s).layers.erase(std::find_if(mut(s).layers.begin(), mut(s).layers.end(),
                                    [](const doc::Layer& x) { return x.name == "Nowhere"; }));

  const Json handles = hexes({l, tx, outer, anon, lost});
  EXPECT_EQ(run(s, "cutclip", Json{{"handles", handles}}.dump().c_str())["cut"], 5);
  const doc::Drawing& support = *s.clipboard.drawing;
  EXPECT_TRUE(support.block("Inner") && support.block("Outer") && support.block("*U7"));
  EXPECT_FALSE(support.block("Unused"));
  EXPECT_TRUE(support.linetype("Dashed") && support.text_style("Notes"));

  // The target already has WALLS (red there, green here) and an anonymous block of the same name.
  doc::Drawing target = doc::Drawing::new_();
  doc::Layer green = doc::Layer::new_("WALLS");
  green.color = doc::Color::from_index(3);
  target.layers.push_back(green);
  add_block(target, "*U7", {doc::Line{}});
  add_block(target, "Outer", {doc::Point{}});
  s.add_document("Target", std::move(target));
  s.current_document = 1;
  const Json pasted = run(s, "pasteorig", "{}");
  ASSERT_EQ(pasted["handles"].size(), 5u);
  const doc::Drawing& d = test::drawing(s);
  EXPECT_EQ(d.layer("Walls")->color, doc::Color::from_index(3));
  EXPECT_TRUE(d.linetype("Dashed") && d.text_style("Notes") && d.layer("Nowhere"));
  EXPECT_TRUE(d.block("Inner"));
  EXPECT_EQ(d.block("Outer")->entities.count(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::Point>((*d.block("Outer")->entities.begin())->kind));
  const auto& pasted_anon = std::get<doc::Insert>(d.entity(*ops::handle_value(pasted["handles"][3]))->kind);
  EXPECT_EQ(pasted_anon.block, "*U1");
  EXPECT_TRUE(std::holds_alternative<doc::Circle>((*d.block("*U1")->entities.begin())->kind));
  std::vector<doc::Handle> sel;
  for (const auto& h : pasted["handles"]) sel.push_back(*ops::handle_value(h));
  EXPECT_EQ(s.current()->selection, sel);
}

TEST(Clipboard, DxfTextRefillsTheClipboardOnlyWhenItIsAPayload) {
  Session s = test::session_with_drawing();
  auto& hooks = app::drawing_hooks();
  const auto saved = hooks;
  std::size_t objects = 1;
  bool with_base = false;
  hooks.load = [&](std::string_view, std::string_view name) -> std::expected<doc::Drawing, std::string> {
    EXPECT_EQ(name, "clipboard.dxf");
    doc::Drawing d = doc::Drawing::new_();
    for (std::size_t i = 0; i < objects; ++i) d.model.insert(doc::Entity{doc::Handle{0x100 + i}, {}, doc::Point{}});
    if (with_base) d.header.set("INSBASE", geom::Vec3{4, 5, 0});
    return d;
  };
  EXPECT_TRUE(clipboard::paste_dxf(s, " 0 \nSECTION\r\n  2\nHEADER\n"));
  EXPECT_EQ(s.clipboard.base, (geom::Vec2{0, 0}));
  EXPECT_EQ(s.clipboard.source.kind, ClipboardSource::Kind::Text);
  with_base = true;
  EXPECT_FALSE(clipboard::paste_dxf(s, "999\ncomment\n0\nSECTION\n"));
  EXPECT_FALSE(clipboard::paste_dxf(s, "just words"));
  objects = clipboard::kMaxPayloadEntities + 1;
  EXPECT_FALSE(clipboard::paste_dxf(s, "0\nSECTION\n"));
  objects = 0;
  EXPECT_FALSE(clipboard::paste_dxf(s, "0\nSECTION\n"));
  EXPECT_EQ(s.clipboard.serial, 1u);
  objects = 2;
  EXPECT_TRUE(clipboard::paste_dxf(s, "0\nSECTION\n"));
  EXPECT_EQ(s.clipboard.base, (geom::Vec2{4, 5}));
  EXPECT_EQ(s.clipboard.entities.size(), 2u);

  std::optional<doc::Drawing> written;
  hooks.save = [&](const doc::Drawing& d, std::string_view) -> std::expected<std::string, std::string> {
    written = d;
    return std::string("0\nSECTION\n");
  };
  EXPECT_EQ(clipboard::write_dxf(s), "0\nSECTION\n");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->model.count(), 2u);
  EXPECT_EQ(*written->header.get("INSBASE")->if_point(), (geom::Vec3{4, 5, 0}));
  hooks = saved;
  EXPECT_FALSE(clipboard::paste_dxf(s, "0\nSECTION\n"));
}

TEST(Clipboard, CopyBaseCommandTakesPickFirstObjectsAtOnce) {
  Session s = test::session_with_drawing();
  const doc::Handle a = line_on(s, "0", {0, 0}, {1, 0});
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("copybase"));
  EXPECT_EQ(s.prompt_text(), "COPYBASE Specify base point:");
  ASSERT_TRUE(s.input_line(input::Point{{3, 3}}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.clipboard.base, (geom::Vec2{3, 3}));
  EXPECT_EQ(s.current()->selection, std::vector<doc::Handle>{a});

  s.set_selection({});
  ASSERT_TRUE(s.submit_line("cutbase"));
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.clipboard.serial, 1u);

  ASSERT_TRUE(s.submit_line("pasteclip"));
  ASSERT_TRUE(s.input_line(input::Point{{13, 3}}));
  EXPECT_EQ(test::drawing(s).model.count(), 2u);
  EXPECT_EQ(s.current()->undo.back().label, "Paste");
}
