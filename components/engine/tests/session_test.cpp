#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/cmd/file_settings.hpp"
#include "engine/log.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {
doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0.0}, {x1, y1, 0.0}}; }
}  // namespace

TEST(Session, NewSessionIsIdle) {
  Session s;
  EXPECT_EQ(s.prompt_text(), "Command:");
  EXPECT_EQ(s.current(), nullptr);
  EXPECT_EQ(s.active_document_mut().error(), CommandError::no_document());
  s.set_selection({doc::Handle(1)});  // dropped silently
  const auto state = s.state_json();
  EXPECT_TRUE(state["documents"].empty());
  EXPECT_TRUE(state["running"].is_null());
  EXPECT_TRUE(state["selection"].empty());
  EXPECT_EQ(state["settings"]["osmode"], 4133);
}

TEST(Session, InitialViewOfAddedDrawings) {
  Session s;
  s.add_document("empty", doc::Drawing::new_());
  EXPECT_EQ(s.current()->current_view(), (View{{6.0, 4.5}, 10.0, 0.0}));

  doc::Drawing wide = doc::Drawing::new_();
  wide.model.insert(doc::Entity{doc::Handle(300), {}, line(0, 0, 100, 10)});
  s.add_document("wide", std::move(wide));
  const View v = s.current()->current_view();
  EXPECT_NEAR(v.height, 100.0 * 800.0 / 1200.0 * 1.1, 1e-9);
  EXPECT_NEAR(v.center.x, 50.0, 1e-9);
  EXPECT_NEAR(v.center.y, 5.0, 1e-9);

  doc::Drawing saved = doc::Drawing::new_();
  saved.header.set("VIEWCTR", geom::Vec3{1, 2, 0});
  saved.header.set("VIEWSIZE", 7.5);
  s.add_document("saved", std::move(saved));
  EXPECT_EQ(s.current()->current_view(), (View{{1.0, 2.0}, 7.5, 0.0}));
  EXPECT_EQ(s.documents_added, 3u);
  EXPECT_EQ(s.current_document, 2u);
}

TEST(Session, HistoryKeepsItsNewestLinesAndTheEditionName) {
  Session s;
  for (int i = 0; i < 5000; ++i) s.print("line " + std::to_string(i));
  ASSERT_EQ(s.history.size(), 5000u);
  s.print("Vellmore says vellmore");
  ASSERT_EQ(s.history.size(), 4001u);
  EXPECT_EQ(s.history.front(), "line 1000");
  EXPECT_EQ(s.history.back(), "Quenlor says vellmore");
}

TEST(Session, LogLinesGoToStandardErrorWithControlsEscaped) {
  Session s;
  auto log = logger("vellmore_engine");
  const auto level = log->level();
  log->set_level(spdlog::level::debug);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  s.print("Layer \x1b[31mRED\x1b[0m\r\nCommand: ERASE");  // text taken from a drawing
  log->flush();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  log->set_level(level);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("Layer \\u{1b}[31mRED\\u{1b}[0m\\r\\nCommand: ERASE"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

TEST(Session, SelectionKeepsFirstOccurrences) {
  Session s = test::session_with_drawing();
  using doc::Handle;
  s.set_selection({Handle(0xA), Handle(0xB), Handle(0xA), Handle(0xC), Handle(0xB)});
  EXPECT_EQ(s.current()->selection, (std::vector<Handle>{Handle(0xA), Handle(0xB), Handle(0xC)}));
  EXPECT_EQ(s.state_json()["selection"], nlohmann::ordered_json({"A", "B", "C"}));
}

TEST(Session, EditsCopyASharedDrawingAndLeaveSnapshotsAlone) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  EXPECT_FALSE(d.dirty());
  const DrawingPtr snapshot = d.drawing;  // as an undo step would keep it
  auto h = s.add_entity_in_space(std::nullopt, {}, line(0, 0, 1, 1));
  ASSERT_TRUE(h);
  EXPECT_NE(d.drawing, snapshot);
  EXPECT_TRUE(snapshot->model.empty());
  EXPECT_EQ(d.drawing->model.count(), 1u);
  EXPECT_TRUE(d.dirty());

  // Held by nobody else, the drawing is edited in place.
  const doc::Drawing* before = d.drawing.get();
  ASSERT_TRUE(s.add_entity_in_space(std::nullopt, {}, line(1, 1, 2, 2)));
  EXPECT_EQ(d.drawing.get(), before);
}

TEST(Session, AddEntityAllocatesHandlesCreatesLayersAndChecksTheSpace) {
  Session s = test::session_with_drawing();
  doc::Common props;
  props.layer = "Walls";
  auto h = s.add_entity_in_space(std::nullopt, props, line(0, 0, 1, 0));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->value, 256u);
  EXPECT_EQ(test::drawing(s).handle_seed, 257u);
  EXPECT_NE(test::drawing(s).layer("walls"), nullptr);
  auto paper = s.add_entity_in_space(std::string("Layout1"), {}, line(0, 0, 1, 0));
  ASSERT_TRUE(paper);
  EXPECT_TRUE(test::drawing(s).layouts.front().entities.contains(*paper));
  doc::Common other;
  other.layer = "Doors";
  auto bad = s.add_entity_in_space(std::string("layout1"), other, line(0, 0, 1, 0));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().fmt(), "no such space");
  // A failed add changes nothing: no seed advance, no layer.
  EXPECT_EQ(test::drawing(s).handle_seed, 258u);
  EXPECT_EQ(test::drawing(s).layer("doors"), nullptr);
}

TEST(Session, ReplaceEntity) {
  Session s = test::session_with_drawing();
  auto h = s.add_entity_in_space(std::nullopt, {}, line(0, 0, 1, 0));
  ASSERT_TRUE(s.replace_entity(*h, doc::Circle{{0, 0, 0}, 2.0}));
  EXPECT_TRUE(std::holds_alternative<doc::Circle>(test::drawing(s).model.get(*h)->kind));
  auto missing = s.replace_entity(doc::Handle(0x999), doc::Circle{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, CommandError::Kind::Message);
}

TEST(Session, NewEntityPropertiesFromTheHeader) {
  Session s;
  EXPECT_EQ(s.new_entity_props(), doc::Common{});
  s = test::session_with_drawing();
  auto& h = (*s.active_document_mut())->header;
  h.set("CLAYER", "Doors");
  h.set("CECOLOR", 3);
  h.set("CELWEIGHT", -3);
  h.set("CELTSCALE", " 2.5 ");
  h.set("CPLOTSTYLE", 7);  // not a text: ignored
  const doc::Common p = s.new_entity_props();
  EXPECT_EQ(p.layer, "Doors");
  EXPECT_EQ(p.color, doc::Color::from_index(3));
  EXPECT_EQ(p.lineweight, doc::Lineweight::default_());
  EXPECT_EQ(p.ltscale, 2.5);
  EXPECT_EQ(p.plot_style, "ByLayer");
  h.set("CECOLOR", 256);
  h.set("CELWEIGHT", 212);
  EXPECT_EQ(s.new_entity_props().color, doc::Color::by_layer());
  EXPECT_EQ(s.new_entity_props().lineweight, doc::Lineweight::by_layer());
}

TEST(Session, StateJsonDescribesTheDocuments) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.add_entity_in_space(std::nullopt, {}, line(0, 0, 1, 0)));
  ASSERT_TRUE(s.add_entity_in_space(std::string("Layout2"), {}, line(0, 0, 1, 0)));
  const auto state = s.state_json();
  std::vector<std::string> keys;
  for (const auto& [k, v] : state.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"documents", "prompt", "running", "selection", "settings"}));
  const auto& d = state["documents"][0];
  EXPECT_EQ(d["index"], 0);
  EXPECT_EQ(d["title"], "Drawing1");
  EXPECT_TRUE(d["path"].is_null());
  EXPECT_EQ(d["dirty"], true);
  EXPECT_EQ(d["entities"], 2);
  EXPECT_EQ(d["active"], true);
  EXPECT_TRUE(d["blockEditor"].is_null());
  EXPECT_EQ(state["prompt"], "Command:");
  EXPECT_EQ(state["settings"]["isoplane"], "left");
  EXPECT_DOUBLE_EQ(state["settings"]["polarang"].get<double>(), std::numbers::pi / 2);
}

TEST(Session, UndoStepsUnderTheUndoControl) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  auto step = [&](const char* label) { return UndoStep{label, {}, d.drawing}; };
  d.redo.push_back(step("r"));
  d.push_undo(step("a"));
  EXPECT_TRUE(d.redo.empty());
  d.undo_marks = {0, 1, 5};
  d.push_undo(step("b"));
  EXPECT_EQ(d.undo_marks, (std::vector<std::size_t>{0, 1}));
  d.undo_control = UndoControl::One;
  d.push_undo(step("c"));
  ASSERT_EQ(d.undo.size(), 1u);
  EXPECT_EQ(d.undo.back().label, "c");
  d.undo_control = UndoControl::None;
  d.push_undo(step("d"));
  EXPECT_TRUE(d.undo.empty());
  d.undo_control = UndoControl::All;
  for (int i = 0; i < 1000; ++i) d.push_undo(step("x"));
  d.undo_marks = {3, 1000};
  d.undo_group = 900;
  for (int i = 0; i < 1005; ++i) d.push_undo(step("x"));
  // 2005 steps: the five oldest go, and marks and the group start move down with the stack.
  EXPECT_EQ(d.undo.size(), OpenDocument::kUndoLimit);
  EXPECT_EQ(d.undo_marks, (std::vector<std::size_t>{0, 995}));
  EXPECT_EQ(d.undo_group, 895u);
}

TEST(Session, UndoingAnEditBringsTheSnapshotObjectBack) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  const DrawingPtr original = d.drawing;
  d.push_undo(UndoStep{"Line", {}, original});
  ASSERT_TRUE(s.add_entity_in_space(std::nullopt, {}, line(0, 0, 1, 0)));
  s.set_selection({doc::Handle(256)});
  EXPECT_TRUE(d.dirty());
  UndoStep step = std::move(d.undo.back());
  d.undo.pop_back();
  const std::uint64_t rev = d.revision;
  UndoStep inverse = d.apply_step(std::move(step));
  EXPECT_EQ(d.drawing, original);
  EXPECT_FALSE(d.dirty());
  EXPECT_TRUE(d.selection.empty());
  EXPECT_EQ(inverse.selection, (std::vector<doc::Handle>{doc::Handle(256)}));
  EXPECT_EQ(d.revision, rev + 1);
}

TEST(Session, ViewsThroughAFloatingViewport) {
  Session s = test::session_with_drawing();
  doc::Viewport vp;
  vp.width = 8;
  vp.height = 6;
  vp.view_center = {50, 50};
  vp.view_height = 20;
  const doc::Handle h = *s.add_entity_in_space(std::string("Layout1"), {}, vp);
  OpenDocument& d = *s.current();
  d.layout = "Layout1";
  EXPECT_FALSE(d.floating_viewport());
  d.set_view(View{{1, 1}, 3, 0});
  EXPECT_EQ(d.current_view(), (View{{1, 1}, 3, 0}));  // the layout's own view
  d.viewport_mode = true;
  d.active_viewport = h;
  ASSERT_TRUE(d.floating_viewport());
  EXPECT_EQ(d.floating_viewport()->width, 8);
  EXPECT_EQ(d.current_view(), (View{{50, 50}, 20, 0}));
  const DrawingPtr before = d.drawing;
  d.set_view(View{{7, 7}, 2, 0.5});
  EXPECT_EQ(d.current_view(), (View{{7, 7}, 2, 0.5}));
  EXPECT_NE(d.drawing, before);  // the viewport is part of the drawing; the old one stays as it was
  EXPECT_EQ(doc::kind_as<doc::Viewport>(*before->space("Layout1")->get(h))->view_height, 20);
  // Inside the viewport new entities go to model space.
  ASSERT_TRUE(s.run_command("line", nlohmann::ordered_json::parse(R"({"points": [[0,0],[1,0]]})")));
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
}

TEST(FileSettings, TemplateAndAutosaveFolder) {
  qnew::set_template("  /t/a.dwt ");
  EXPECT_EQ(qnew::template_path(), "/t/a.dwt");
  qnew::set_template(".");
  EXPECT_EQ(qnew::template_path(), "");
  autosave::set_save_file_path("/tmp/as");
  EXPECT_EQ(autosave::save_file_path(), "/tmp/as");
  autosave::set_save_file_path("");
}
