#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/cmd/draw.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

VoidResult point(Session& s, double x, double y) { return s.input_line(input::Point{{x, y}}); }

const doc::Line& line_at(const Session& s, std::uint64_t h) {
  return std::get<doc::Line>(test::drawing(s).model.get(doc::Handle(h))->kind);
}

// A command that adds a line on its first answer and faults on its second.
class Faulty : public Command {
 public:
  std::string_view name() const override { return "FAULTY"; }
  Prompt prompt(const Session&) const override { return Prompt::make("Specify point", {}, true, false, false); }
  StepResult input(Session& s, const PromptInput&) override {
    if (answers_++ == 0) {
      if (auto h = s.add_entity_in_space(std::nullopt, {}, doc::Line{{0, 0, 0}, {1, 1, 0}}); !h)
        return std::unexpected(h.error());
      return Step::Continue;
    }
    throw std::logic_error("broken");
  }

 private:
  int answers_ = 0;
};

}  // namespace

TEST(CommandSteps, LineThroughItsPrompts) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  EXPECT_EQ(s.prompt_text(), "LINE Specify next point or [Undo]:");
  ASSERT_TRUE(point(s, 0, 0));  // the same point again draws nothing
  EXPECT_TRUE(test::drawing(s).model.empty());
  ASSERT_TRUE(point(s, 1, 0));
  ASSERT_TRUE(point(s, 1, 1));
  EXPECT_EQ(s.prompt_text(), "LINE Specify next point or [Close/Undo]:");
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
  EXPECT_EQ(s.current_prompt()->base_point, (geom::Vec2{1, 0}));
  ASSERT_TRUE(s.input_line(input::Text{"hello"}));
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  ASSERT_TRUE(point(s, 1, 1));
  ASSERT_TRUE(s.input_line(input::Keyword{"Close"}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.count(), 3u);
  EXPECT_EQ(line_at(s, 0x103).a, (geom::Vec3{1, 1, 0}));
  EXPECT_EQ(line_at(s, 0x103).b, (geom::Vec3{0, 0, 0}));
  // The whole run is one undo step labelled with the row's title.
  ASSERT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(s.current()->undo[0].label, "Line");
  EXPECT_TRUE(s.current()->undo[0].drawing->model.empty());
  EXPECT_TRUE(s.last_finished_changed);
  EXPECT_EQ(s.last_finished_serial, s.command_serial);
}

TEST(CommandSteps, UndoRightAfterTheFirstPointEmptiesTheChain) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 3, 3));
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(s.prompt_text(), "LINE Specify first point:");
}

TEST(CommandSteps, CancelEndsTheCommandAndKeepsItsLines) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  ASSERT_TRUE(point(s, 5, 0));
  ASSERT_TRUE(s.input_line(input::Cancel{}));
  EXPECT_EQ(s.history.back(), "*Cancel*");
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
  EXPECT_EQ(s.current()->undo.size(), 1u);

  // Escape at the idle prompt clears the selection.
  s.set_selection({doc::Handle(0x100)});
  s.cancel_command();
  EXPECT_TRUE(s.current()->selection.empty());
}

TEST(CommandSteps, RevisionRisesOnceTheDrawingChanged) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  EXPECT_EQ(d.revision, 1u);
  ASSERT_TRUE(point(s, 1, 0));
  EXPECT_EQ(d.revision, 2u);
  ASSERT_TRUE(point(s, 1, 0));  // no change, but the snapshot is older than the drawing
  EXPECT_EQ(d.revision, 3u);
}

TEST(CommandSteps, LastPointAndSegment) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 2, 3));
  EXPECT_EQ(s.last_point, (geom::Vec2{2, 3}));
  EXPECT_FALSE(s.last_segment);  // no base point yet
  ASSERT_TRUE(point(s, 2, 3));
  EXPECT_FALSE(s.last_segment);  // on the base point
  ASSERT_TRUE(point(s, 4, 3));
  ASSERT_TRUE(s.last_segment);
  EXPECT_EQ(s.last_segment->first, (geom::Vec2{2, 3}));
  EXPECT_EQ(s.last_segment->second, (geom::Vec2{4, 3}));
}

TEST(CommandSteps, AFaultEndsTheCommandAndRestoresTheDrawing) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  const DrawingPtr before = d.drawing;
  s.active_command = ActiveCommand{"faulty", {}, std::make_unique<Faulty>(), d.drawing};
  ASSERT_TRUE(point(s, 0, 0));
  EXPECT_EQ(d.drawing->model.count(), 1u);
  auto r = point(s, 1, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "internal error in `faulty` (the drawing was kept as it was): broken");
  EXPECT_EQ(s.history.back(), "Internal error in faulty: broken");
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(d.drawing, before);
  EXPECT_TRUE(d.undo.empty());
  EXPECT_EQ(s.prompt_text(), "Command:");
}

TEST(CommandSteps, PointModifiers) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  // Midpoint between two picks arrives as one point.
  s.point_modifiers.push_back(modifier::MidBetween{});
  ASSERT_TRUE(point(s, 2, 0));
  EXPECT_TRUE(test::drawing(s).model.empty());
  ASSERT_TRUE(point(s, 4, 4));
  ASSERT_EQ(test::drawing(s).model.count(), 1u);
  EXPECT_EQ(line_at(s, 0x100).b, (geom::Vec3{3, 2, 0}));
  EXPECT_TRUE(s.point_modifiers.empty());

  // Words are no points while a modifier waits.
  s.point_modifiers.push_back(modifier::From{});
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(s.history.back(), "Invalid point.");
  ASSERT_TRUE(point(s, 10, 0));  // the base of From
  ASSERT_TRUE(point(s, 10, 5));
  EXPECT_EQ(test::drawing(s).model.count(), 2u);

  // An angle override drops out for a word, which then reaches the command.
  s.point_modifiers.push_back(modifier::AngleOverride{{0, 0}, {1, 0}});
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_TRUE(s.point_modifiers.empty());
  EXPECT_EQ(test::drawing(s).model.count(), 1u);

  // A snap override that finds nothing uses itself up.
  s.point_modifiers.push_back(modifier::SnapOverride{1});
  ASSERT_TRUE(point(s, 7, 7));
  EXPECT_EQ(s.history.back(), "No Endpoint found for specified point.");
  EXPECT_TRUE(s.point_modifiers.empty());
  EXPECT_EQ(test::drawing(s).model.count(), 1u);

  s.point_modifiers.push_back(modifier::From{});
  ASSERT_TRUE(point(s, std::nan(""), 0));
  EXPECT_EQ(s.history.back(), "Invalid point.");
}

TEST(CommandSteps, LispRequestTakesInputFirst) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  s.lisp_eval = lisp::LispEvaluation{};
  s.lisp_eval->request.state = InputRequest::State::Pending;
  s.lisp_eval->request.kind = 0;
  s.lisp_eval->request.message = "Pick: ";
  EXPECT_EQ(s.prompt_text(), "Pick: ");
  EXPECT_FALSE(s.click_selects_objects());
  ASSERT_TRUE(s.input_line(input::Cancel{}));
  EXPECT_EQ(test::printed_since(s, s.history.size() - 2),
            (std::vector<std::string>{"*Cancel*", "; error: Function cancelled"}));
  EXPECT_FALSE(s.lisp_eval);
  ASSERT_TRUE(s.active_command);  // the command under the request keeps running
  EXPECT_EQ(s.prompt_text(), "LINE Specify first point:");
}

TEST(CommandSteps, LispRequestPointsComeFromAPlanarRightHandedUcsOnly) {
  Session s = test::session_with_drawing();
  auto& h = (*s.active_document_mut())->header;
  h.set("UCSORG", geom::Vec3{10, 0, 0});
  h.set("UCSXDIR", geom::Vec3{0, 1, 0});
  h.set("UCSYDIR", geom::Vec3{-1, 0, 0});
  s.lisp_eval = lisp::LispEvaluation{};
  s.lisp_eval->request.state = InputRequest::State::Pending;
  s.lisp_eval->request.base_point = geom::Vec3{1, 0, 0};
  EXPECT_EQ(s.current_prompt()->base_point, (geom::Vec2{10, 1}));
  struct Case {
    geom::Vec3 x, y;
  };
  const Case world_cases[] = {{{1, 0, 0.5}, {0, 1, 0}}, {{1, 0, 0}, {0, -1, 0}}};  // tilted, mirrored
  for (const auto& c : world_cases) {
    h.set("UCSXDIR", c.x);
    h.set("UCSYDIR", c.y);
    EXPECT_EQ(s.current_prompt()->base_point, (geom::Vec2{1, 0}));
  }
}
