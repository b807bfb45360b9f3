#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/guarded_command.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

enum class FaultAt { Input, Cancel, Prompt, Preview, Start };

// Adds a line on its first answer and selects it; then faults where told.
class Faulting : public Command {
 public:
  explicit Faulting(FaultAt at) : at_(at) {}
  std::string_view name() const override { return "FAULTY"; }
  Prompt prompt(const Session&) const override {
    if (at_ == FaultAt::Prompt && answers_ > 0) throw std::runtime_error("prompt broke");
    return Prompt::make("Specify point", {}, true, false, false);
  }
  StepResult start(Session&) override {
    if (at_ == FaultAt::Start) throw std::runtime_error("start broke");
    return Step::Continue;
  }
  StepResult input(Session& s, const PromptInput&) override {
    if (answers_++ == 0) {
      auto h = s.add_entity_in_space(std::nullopt, {}, doc::Line{{0, 0, 0}, {1, 1, 0}});
      if (!h) return std::unexpected(h.error());
      s.set_selection({*h});
      return Step::Continue;
    }
    if (at_ == FaultAt::Input) throw std::runtime_error("input broke");
    return Step::Continue;
  }
  void cancel(Session&) override {
    if (at_ == FaultAt::Cancel) throw std::runtime_error("cancel broke");
  }
  std::vector<doc::EntityKind> preview(const Session&, double, double) const override {
    if (at_ == FaultAt::Preview) throw 42;  // no text to report
    return {};
  }

 private:
  FaultAt at_;
  int answers_ = 0;
};

struct Started {
  Session s = test::session_with_drawing();
  DrawingPtr before;
  std::vector<doc::Handle> selection_before{doc::Handle(0x42)};
};

// A session running a Faulting command that has drawn one line and selected it.
void start_faulting(Started& t, FaultAt at) {
  t.s.set_selection(t.selection_before);
  t.before = t.s.current()->drawing;
  t.s.active_command = ActiveCommand{"faulty", t.selection_before, std::make_unique<Faulting>(at), t.before};
  ASSERT_TRUE(t.s.input_line(input::Point{{0, 0}}));
  ASSERT_EQ(test::drawing(t.s).model.count(), 1u);
}

}  // namespace

TEST(FaultGuard, FaultInInputRestoresDrawingAndSelectionAndReportsItsText) {
  Started t;
  start_faulting(t, FaultAt::Input);
  auto r = t.s.input_line(input::Point{{1, 1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CommandError::internal("faulty", "input broke"));
  EXPECT_EQ(t.s.history.back(), "Internal error in faulty: input broke");
  EXPECT_FALSE(t.s.active_command);
  EXPECT_EQ(t.s.current()->drawing, t.before);
  EXPECT_EQ(t.s.current()->selection, t.selection_before);
  EXPECT_TRUE(t.s.current()->undo.empty());
}

TEST(FaultGuard, FaultInCancelKeepsNothingAndRecordsNoUndoStep) {
  Started t;
  start_faulting(t, FaultAt::Cancel);
  auto r = t.s.input_line(input::Cancel{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CommandError::internal("faulty", "cancel broke"));
  EXPECT_EQ(t.s.history.back(), "internal error in `faulty` (the drawing was kept as it was): cancel broke");
  EXPECT_FALSE(t.s.active_command);
  EXPECT_EQ(t.s.current()->drawing, t.before);
  EXPECT_EQ(t.s.current()->selection, t.selection_before);
  EXPECT_TRUE(t.s.current()->undo.empty());

  // Escape takes the same road.
  Started u;
  start_faulting(u, FaultAt::Cancel);
  u.s.cancel_command();
  EXPECT_FALSE(u.s.active_command);
  EXPECT_EQ(u.s.current()->drawing, u.before);
  EXPECT_TRUE(u.s.current()->undo.empty());
}

TEST(FaultGuard, FaultInStartEndsTheCommandWithItsText) {
  Session s = test::session_with_drawing();
  s.active_command = ActiveCommand{"faulty", {}, std::make_unique<Faulting>(FaultAt::Start), s.current()->drawing};
  auto r = s.step_command(std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "start broke");
  EXPECT_FALSE(s.active_command);
}

TEST(FaultGuard, DisplayFaultsNeverEscapeAndEndTheCommandAtTheNextAnswer) {
  struct Case {
    FaultAt at;
    const char* label;
  };
  // A fault with a text keeps it after the place; one without says only where it happened.
  for (const Case& c : {Case{FaultAt::Prompt, "panic in prompt: prompt broke"}, Case{FaultAt::Preview, "panic in preview"}}) {
    SCOPED_TRACE(c.label);
    Started t;
    start_faulting(t, c.at);
    EXPECT_TRUE(t.s.active_command->command->preview(t.s, 1, 1).empty());
    EXPECT_NO_THROW({
      EXPECT_EQ(t.s.prompt_text(), "FAULTY Internal error; press Enter to end the command:");
      EXPECT_FALSE(t.s.click_selects_objects());
      (void)t.s.state_json();
    });
    const Prompt p = *t.s.current_prompt();
    EXPECT_TRUE(p.accepts_text);
    EXPECT_FALSE(p.accepts_point);
    EXPECT_TRUE(p.keywords.empty());
    auto r = t.s.input_line(input::Enter{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::internal("faulty", c.label));
    EXPECT_FALSE(t.s.active_command);
    EXPECT_EQ(t.s.current()->drawing, t.before);
  }
}

TEST(FaultGuard, ConstructPassesErrorsOnAndTurnsFaultsIntoInternalErrors) {
  Session s = test::session_with_drawing();
  CommandMaker refuses = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::unexpected(CommandError::invalid_params("x", "no"));
  };
  CommandMaker with_text = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    throw std::runtime_error("made badly");
  };
  CommandMaker without_text = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { throw 1; };
  EXPECT_EQ(GuardedCommand::construct("circle", refuses, s).error(), CommandError::invalid_params("x", "no"));
  EXPECT_EQ(GuardedCommand::construct("circle", with_text, s).error(), CommandError::internal("circle", "made badly"));
  EXPECT_EQ(GuardedCommand::construct("circle", without_text, s).error(), CommandError::internal("circle", "panic"));
}

TEST(FaultGuard, PendingModifiersShowTheirPrompts) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  struct Case {
    PointModifier m;
    const char* message;
    std::optional<geom::Vec2> base;
  };
  const Case cases[] = {
      {modifier::From{}, "Base point", std::nullopt},
      {modifier::From{geom::Vec2{1, 2}}, "<Offset>", geom::Vec2{1, 2}},
      {modifier::MidBetween{}, "First point of mid", std::nullopt},
      {modifier::MidBetween{geom::Vec2{3, 4}}, "Second point of mid", geom::Vec2{3, 4}},
      {modifier::Filter{true, true, false, std::nullopt}, ".XY of", std::nullopt},
      {modifier::Filter{true, true, false, geom::Vec2{0, 0}}, "(need Z)", std::nullopt},
      {modifier::Filter{false, false, true, std::nullopt}, ".Z of", std::nullopt},
      {modifier::SnapOverride{1}, "Endpoint of", std::nullopt},
      {modifier::SnapOverride{3}, "None of", std::nullopt},
      {modifier::TempTrackPoint{}, "Specify temporary OTRACK point", std::nullopt},
      {modifier::Tracking{}, "First tracking point", std::nullopt},
      {modifier::Tracking{geom::Vec2{5, 5}}, "Next point (Press ENTER to end tracking)", geom::Vec2{5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    s.point_modifiers = {c.m};
    const Prompt p = *s.current_prompt();
    EXPECT_EQ(p.message, c.message);
    EXPECT_EQ(p.base_point, c.base);
  }
  s.point_modifiers.clear();
  EXPECT_EQ(s.current_prompt()->message, "Specify first point");
}

TEST(FaultGuard, NonFinitePointIsRefusedAtThePromptAndTheLinesStay) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    ASSERT_TRUE(s.input_line(input::Point{{v, 1}}));
    EXPECT_EQ(s.history.back(), "Invalid point.");
    ASSERT_TRUE(s.input_line(input::SnappedPoint{SnapRecord{{1, v}, 1, std::nullopt}}));
    EXPECT_EQ(s.history.back(), "Invalid point.");
  }
  ASSERT_TRUE(s.active_command);
  ASSERT_TRUE(s.input_line(input::Point{{5, 5}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(test::drawing(s).model.count(), 2u);
  EXPECT_EQ(s.current()->undo.size(), 1u);
}

TEST(FaultGuard, OnlyAStartedCommandBecomesTheLastOne) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  s.cancel_command();
  ASSERT_EQ(s.last_command, "line");
  const CatalogEntry* unbuilt = nullptr;
  for (const auto& e : catalog::entries())
    if (!e.built && !e.make_command && !e.available(s)) {
      unbuilt = &e;
      break;
    }
  ASSERT_NE(unbuilt, nullptr);
  auto r = s.submit_line(unbuilt->id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), catalog::not_built_error(unbuilt->id));
  EXPECT_EQ(s.last_command, "line");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.prompt_text(), "LINE Specify first point:");
}
