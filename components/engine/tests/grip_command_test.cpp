#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/griphot.hpp"
#include "engine/grip_groups.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using geom::Vec2;

namespace {

doc::Handle add_line(Session& s, double x0, double y0, double x1, double y1, std::string layer = "0") {
  doc::Common c;
  c.layer = std::move(layer);
  auto h = s.add_entity_in_space(std::nullopt, c, doc::Line{{x0, y0, 0}, {x1, y1, 0}});
  EXPECT_TRUE(h);
  return *h;
}

const doc::Line& line_of(const Session& s, doc::Handle h) {
  return std::get<doc::Line>(test::drawing(s).model.get(h)->kind);
}

void in(Session& s, PromptInput i) { ASSERT_TRUE(s.input_line(i)); }
void pt(Session& s, double x, double y) { in(s, input::Point{{x, y}}); }
void kw(Session& s, const char* k) { in(s, input::Keyword{k}); }
void text(Session& s, const char* t) { in(s, input::Text{t}); }
void enter(Session& s) { in(s, input::Enter{}); }

GripCommand& grip(Session& s) { return static_cast<GripCommand&>(s.active_command->command->inner()); }

// Two lines meeting at (10, 10), both selected, GRIP started from the catalogue and the shared end picked.
Session two_lines_hot(doc::Handle& a, doc::Handle& b) {
  Session s = test::session_with_drawing();
  a = add_line(s, 0, 0, 10, 10);
  b = add_line(s, 10, 10, 20, 0);
  s.set_selection({a, b});
  EXPECT_TRUE(s.submit_line("grip"));
  EXPECT_TRUE(s.active_command);
  EXPECT_TRUE(s.input_line(input::Point{{10.01, 10}}));
  EXPECT_TRUE(s.input_line(input::Enter{}));
  return s;
}

}  // namespace

TEST(GripCommand, PickSharedEndAndStretchBothAsOneUndoStep) {
  doc::Handle a, b;
  Session s = two_lines_hot(a, b);
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(grip(s).hot_grips(), (std::vector<GripRef>{{a, 2}, {b, 0}}));
  EXPECT_EQ(s.history.back(), "** STRETCH **");
  EXPECT_EQ(s.current_prompt()->message, "** STRETCH ** Specify stretch point");
  const auto undo_before = s.current()->undo.size();
  pt(s, 12, 13);
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{12, 13, 0}));
  EXPECT_EQ(line_of(s, b).a, (doc::Vec3{12, 13, 0}));
  EXPECT_EQ(s.current()->undo.size(), undo_before + 1);
}

TEST(GripCommand, ModesCycleAndTransform) {
  doc::Handle a, b;
  Session s = two_lines_hot(a, b);
  const std::size_t from = s.history.size();
  for (int i = 0; i < 5; ++i) enter(s);
  EXPECT_EQ(test::printed_since(s, from),
            (std::vector<std::string>{"** MOVE **", "** ROTATE **", "** SCALE **", "** MIRROR **", "** STRETCH **"}));
  enter(s);  // move
  pt(s, 11, 10);
  EXPECT_EQ(line_of(s, a).a, (doc::Vec3{1, 0, 0}));
  EXPECT_EQ(line_of(s, b).b, (doc::Vec3{21, 0, 0}));
  EXPECT_FALSE(s.active_command);

  // Rotate with a reference: Enter takes 0, a typed new angle of 90 turns by 90 degrees about the base.
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("grip"));
  pt(s, 1, 0);  // line a's start grip
  enter(s);
  enter(s);
  enter(s);  // rotate
  EXPECT_EQ(s.current_prompt()->keywords,
            (std::vector<std::string>{"Base point", "Copy", "Undo", "Reference", "eXit"}));
  kw(s, "Reference");
  EXPECT_EQ(s.current_prompt()->message, "Specify reference angle");
  enter(s);
  text(s, "90");
  const auto& l = line_of(s, a);
  EXPECT_NEAR(l.b.x, 1 - 10, 1e-9);
  EXPECT_NEAR(l.b.y, 10, 1e-9);
}

TEST(GripCommand, CopyModeUndoAndMessages) {
  doc::Handle a, b;
  Session s = two_lines_hot(a, b);
  enter(s);  // move
  kw(s, "Copy");
  pt(s, 10, 20);
  pt(s, 10, 30);
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.count(), 6u);
  kw(s, "Undo");
  EXPECT_EQ(test::drawing(s).model.count(), 4u);
  kw(s, "Undo");
  EXPECT_EQ(test::drawing(s).model.count(), 2u);
  kw(s, "Undo");
  EXPECT_EQ(s.history.back(), "Nothing to undo.");
  text(s, "abc");
  EXPECT_EQ(s.history.back(), "Requires a point or an option keyword.");
  enter(s);  // nothing left to keep: the mode cycles instead of ending
  EXPECT_EQ(s.history.back(), "** ROTATE **");
  text(s, "x");
  EXPECT_EQ(s.history.back(), "Requires an angle or point.");
  kw(s, "eXit");
  EXPECT_FALSE(s.active_command);
}

TEST(GripCommand, SelectionPhaseAndOptions) {
  Session s = test::session_with_drawing();
  const auto a = add_line(s, 0, 0, 10, 0);
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("grip"));
  EXPECT_EQ(s.current_prompt()->message, "Select grip");
  pt(s, 50, 50);
  EXPECT_EQ(s.history.back(), "No grip of a selected object there.");
  text(s, "1,1");
  EXPECT_EQ(s.history.back(), "Requires a point on a grip.");
  pt(s, 10, 0);
  EXPECT_EQ(s.current_prompt()->message, "Select grip or <edit the hot grips>");
  enter(s);
  EXPECT_EQ(s.current_prompt()->keywords,
            (std::vector<std::string>{"Base point", "Copy", "Undo", "Lengthen", "eXit"}));
  kw(s, "Lengthen");
  EXPECT_EQ(s.history.back(), "** LENGTHEN **");
  text(s, "abc");
  EXPECT_EQ(s.history.back(), "Requires a number or point.");
  text(s, "-1");
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{9, 0, 0}));

  // A selected object on a locked layer shows no pickable grips.
  (*s.active_document_mut())->layers[0].locked = true;
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("grip"));
  pt(s, 9, 0);
  EXPECT_EQ(s.history.back(), "No grip of a selected object there.");
}

TEST(GripCommand, PolylineVertexRemovedAtOnce) {
  Session s = test::session_with_drawing();
  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}};
  const auto h = *s.add_entity_in_space(std::nullopt, {}, p);
  s.set_selection({h});
  ASSERT_TRUE(begin_hot_grips(s, {{h, 2}}));
  EXPECT_EQ(s.history.back(), "** STRETCH **");
  EXPECT_EQ(s.current_prompt()->keywords,
            (std::vector<std::string>{"Base point", "Copy", "Undo", "Add vertex", "Remove vertex", "eXit"}));
  kw(s, "Remove vertex");
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(std::get<doc::LwPolyline>(test::drawing(s).model.get(h)->kind).vertices.size(), 2u);
  EXPECT_FALSE(begin_hot_grips(s, {{h, 99}}));
}

TEST(GripStretch, CoincidentGripsLocksAndCopies) {
  Session s = test::session_with_drawing();
  const auto a = add_line(s, 0, 0, 10, 10);
  const auto b = add_line(s, 10, 10, 20, 0);
  auto edits = collect_grip_edits(s, {{a, 2}}, {b}, {1, 0});
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].first, a);
  EXPECT_EQ(edits[1].first, b);

  // About 2.41e-9 around (1, 1): two billionths away is on the grip, three billionths is not; a
  // locked object on the grip is left alone.
  const auto g = add_line(s, 1, 1, 5, 0);
  const auto near = add_line(s, 1 + 2e-9, 1, 3, 3);
  const auto far = add_line(s, 1 + 3e-9, 1, 3, 3);
  const auto locked = add_line(s, 1, 1, 0, 3, "Locked");
  for (auto& l : (*s.active_document_mut())->layers)
    if (l.name == "Locked") l.locked = true;
  edits = collect_grip_edits(s, {{g, 0}}, {near, far, locked}, {0, 1});
  std::vector<doc::Handle> got;
  for (const auto& e : edits) got.push_back(e.first);
  EXPECT_EQ(got, (std::vector<doc::Handle>{g, near}));

  const auto copies = apply_grip_edits(s, {{a, 2}}, {b}, {1, 0}, true);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->size(), 2u);
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{10, 10, 0}));  // sources unchanged
  EXPECT_EQ(line_of(s, (*copies)[0]).b, (doc::Vec3{11, 10, 0}));
}

// A deferred perpendicular snap on a line: refused as a base point and as a grip, taken at its point
// by the drag step.
TEST(GripCommand, DeferredSnapRefusedAsBasePointTakenByTheDrag) {
  doc::Handle a, b;
  Session s = two_lines_hot(a, b);
  const doc::Handle edge = add_line(s, 0, 20, 30, 20);
  CanvasClick deferred;
  deferred.snap = SnapRecord{{12, 20}, SnapKind::Perpendicular, edge};
  deferred.deferred = DeferredSnap{DeferredLine{{0, 20}, {30, 20}}, SnapKind::Perpendicular};
  deferred.raw = {12, 20.2};

  enter(s);  // move
  kw(s, "Base point");
  ASSERT_EQ(s.current_prompt()->message, "Specify base point");
  ASSERT_TRUE(s.canvas_click(deferred));
  EXPECT_EQ(s.history.back(), "Requires a point.");
  EXPECT_EQ(s.current_prompt()->message, "Specify base point");
  // A snapped point is a point.
  CanvasClick snapped = deferred;
  snapped.deferred.reset();
  snapped.snap->point = {10, 10};
  snapped.snap->mode = SnapKind::Endpoint;
  ASSERT_TRUE(s.canvas_click(snapped));
  EXPECT_NE(s.current_prompt()->message, "Specify base point");
  ASSERT_TRUE(s.canvas_click(deferred));  // the move goes to the snap's point on the line
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{12, 20, 0}));
  EXPECT_EQ(line_of(s, b).a, (doc::Vec3{12, 20, 0}));

  // While grips are being picked a deferred snap picks nothing.
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("grip"));
  ASSERT_TRUE(s.canvas_click(deferred));
  EXPECT_EQ(s.history.back(), "Requires a point on a grip.");
  EXPECT_TRUE(grip(s).hot_grips().empty());
}
