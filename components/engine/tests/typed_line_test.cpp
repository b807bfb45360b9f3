#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmdline.hpp"
#include "engine/point_input.hpp"
#include "engine/prompt_keyword.hpp"
#include "engine/session.hpp"
#include "engine/snap/deferred.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

const doc::Line& line_at(const Session& s, std::uint64_t h) {
  return std::get<doc::Line>(test::drawing(s).model.get(doc::Handle(h))->kind);
}

void expect_near(geom::Vec3 got, geom::Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

}  // namespace

TEST(TypedLines, SplitFirstInput) {
  struct Case {
    const char* line;
    const char* first;
    std::optional<std::string_view> rest;
  };
  const Case cases[] = {
      {"LINE 0,0 10,10", "LINE", "0,0 10,10"},
      {"(setq a (list 1 2)) LINE", "(setq a (list 1 2))", "LINE"},
      {"!(foo) x", "!(foo)", "x"},
      {"(princ \")\") x", "(princ \")\")", "x"},
      {"(princ \"\\\"\") x", "(princ \"\\\"\")", "x"},
      {"(a)b", "(a)", "b"},
      {"(a", "(a", std::nullopt},
      {"(a)", "(a)", std::nullopt},
      {"a  b", "a", " b"},
      {"a\tb", "a", "b"},
      {"word", "word", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto split = cmdline::split_first_input(c.line);
    EXPECT_EQ(split.first, c.first);
    EXPECT_EQ(split.rest, c.rest);
  }
}

TEST(TypedLines, ALineStartsACommandAndAnswersIt) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_typed_line("LINE 0,0 10,10\r\n"));
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(line_at(s, 0x100).b, (geom::Vec3{10, 10, 0}));
  // Two blanks end the command; in the panel what follows is dropped.
  ASSERT_TRUE(s.submit_typed_line("@5<90  line 1,1 2,2"));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(line_at(s, 0x101).b, (geom::Vec3{10, 15, 0}));
  EXPECT_EQ(test::drawing(s).model.count(), 2u);
}

TEST(TypedLines, JsonFormRunsTheOperation) {
  Session s = test::session_with_drawing();
  EXPECT_FALSE(s.submit_typed_line(R"(line   {"points": [[0,0],[1'6,0]]})"));  // feet are no JSON
  ASSERT_TRUE(s.submit_typed_line(R"(LINE {"points": [[0,0],[3,0]]})"));
  EXPECT_EQ(s.history.back(), R"({"handles":["100"]})");
  auto bad = s.submit_typed_line("circle {bad");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, CommandError::Kind::InvalidParams);
  EXPECT_EQ(bad.error().name, "circle");
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
}

TEST(TypedLines, ScriptsRunLineByLine) {
  Session s = test::session_with_drawing();
  const char* script =
      "line 0,0 5,0  line 1,1 2,2\n"
      "\n"
      "  ; a note\n"
      "line\r\n"
      "1'6,0\n"
      "@2<90\n"
      "\n";
  auto r = s.run_script(script);
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_FALSE(s.script_running);
  EXPECT_FALSE(s.active_command);
  ASSERT_EQ(test::drawing(s).model.count(), 3u);
  EXPECT_EQ(line_at(s, 0x101).a, (geom::Vec3{1, 1, 0}));
  expect_near(line_at(s, 0x102).a, {18, 0});
  expect_near(line_at(s, 0x102).b, {18, 2});

  // An error stops the script; the flag is cleared.
  auto stopped = s.run_script("nosuchcommand\nline 0,0 9,9\n");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), CommandError::unknown_command("nosuchcommand"));
  EXPECT_EQ(test::drawing(s).model.count(), 3u);
  EXPECT_FALSE(s.script_running);

  s.script_running = true;
  auto nested = s.run_script("line\n");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().fmt(),
            "invalid parameters for `script`: a script is already running; nested scripts are not supported");
}

TEST(TypedLines, LispTextWithoutTheInterpreterIsReportedAndTheLineGoesOn) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_typed_line("(setq a 1) line"));
  EXPECT_FALSE(s.active_command);  // at the panel the rest goes only to a running command
  ASSERT_TRUE(s.run_script("(setq a 1) line"));
  EXPECT_TRUE(s.active_command);
  EXPECT_NE(std::find(s.history.begin(), s.history.end(), "the LISP interpreter is not available in this build"),
            s.history.end());
}

TEST(KeywordMatching, KeyLettersAbbreviationsAndGreek) {
  const std::vector<std::string> layer{"LAyer", "Linetype"};
  const std::vector<std::string> exit{"eXit"};
  const std::vector<std::string> undo{"Undo"};
  const std::vector<std::string> yes{"yes"};
  struct Case {
    const std::vector<std::string>* list;
    const char* typed;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {&layer, "la", "LAyer"},  {&layer, "l", "Linetype"}, {&layer, "lay", "LAyer"}, {&layer, "lin", "Linetype"},
      {&exit, "x", "eXit"},     {&exit, "ex", "eXit"},     {&exit, "e", std::nullopt}, {&undo, "u", "Undo"},
      {&undo, "un", "Undo"},    {&undo, "UNDO", "Undo"},   {&yes, "y", "yes"},       {&yes, "ye", "yes"},
      {&undo, "  ", std::nullopt}, {&undo, "θνδο", "Undo"}, {&undo, "undone", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_prompt_keyword(*c.list, c.typed), c.want) << c.typed;
  const KeywordForms f = keyword_forms("eXit");
  EXPECT_EQ(f.full, "exit");
  EXPECT_EQ(f.keys, "x");
  EXPECT_EQ(f.required, 2u);
}

TEST(PointInput, ModifiersAndOverrides) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_typed_line("line 0,0"));
  ASSERT_TRUE(s.submit_typed_line("end"));
  ASSERT_EQ(s.point_modifiers.size(), 1u);
  EXPECT_EQ(std::get<modifier::SnapOverride>(s.point_modifiers[0]).modes, 1u);
  EXPECT_EQ(s.current_prompt()->message, "Endpoint of");
  ASSERT_TRUE(s.submit_typed_line("'mid"));  // replaces the pending override, no transparent command
  ASSERT_EQ(s.point_modifiers.size(), 1u);
  EXPECT_EQ(std::get<modifier::SnapOverride>(s.point_modifiers[0]).modes, 2u);
  s.point_modifiers.clear();

  ASSERT_TRUE(s.submit_typed_line("en"));  // too short for a snap name: plain text for LINE
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  ASSERT_TRUE(s.submit_typed_line("u"));  // LINE's own keyword
  EXPECT_EQ(s.current_prompt()->message, "Specify first point");
  ASSERT_TRUE(s.submit_typed_line("0,0"));

  // An angle override takes a distance along it, or is dropped by typed coordinates.
  ASSERT_TRUE(s.submit_typed_line("<30"));
  EXPECT_EQ(s.history.back(), "Angle Override: 30");
  ASSERT_TRUE(s.submit_typed_line("10"));
  expect_near(line_at(s, 0x100).b, {10 * std::cos(M_PI / 6), 5});
  ASSERT_TRUE(s.submit_typed_line("<30"));
  ASSERT_TRUE(s.submit_typed_line("3,4"));
  expect_near(line_at(s, 0x101).b, {3, 4});
  EXPECT_TRUE(s.point_modifiers.empty());

  for (std::size_t i = 0; i < kMaxPointModifiers; ++i) s.point_modifiers.push_back(modifier::From{});
  ASSERT_TRUE(s.submit_typed_line("fro"));
  EXPECT_EQ(s.history.back(), "Too many point modifiers.");
  EXPECT_EQ(s.point_modifiers.size(), kMaxPointModifiers);
  s.point_modifiers.clear();

  const std::pair<const char*, std::size_t> words[] = {{"tt", 4}, {"tk", 5}, {"tra", 5}, {"from", 0}, {"m2p", 1},
                                                       {".xz", 2}, {"trackings", 9}};
  for (auto [w, index] : words) {
    SCOPED_TRACE(w);
    s.point_modifiers.clear();
    ASSERT_TRUE(s.submit_typed_line(w));
    if (index == 9) {
      EXPECT_TRUE(s.point_modifiers.empty());
    } else {
      ASSERT_EQ(s.point_modifiers.size(), 1u);
      EXPECT_EQ(s.point_modifiers[0].index(), index);
    }
  }
  s.point_modifiers.clear();
}

TEST(PointInput, DirectDistanceEntryFollowsTheCursorAndOrtho) {
  Session s = test::session_with_drawing();
  s.settings.orthomode = true;
  s.cursor = {10, 1};
  ASSERT_TRUE(s.submit_typed_line("line 0,0 5"));
  expect_near(line_at(s, 0x100).b, {5, 0});
  s.cursor = {5, 0};  // on the base
  ASSERT_TRUE(s.submit_typed_line("5"));
  expect_near(line_at(s, 0x101).b, {10, 0});
  s.settings.orthomode = false;
  s.cursor = {10, 3};
  ASSERT_TRUE(s.submit_typed_line("5"));
  expect_near(line_at(s, 0x102).b, {10, 5});
  EXPECT_EQ(ortho_project({0, 0}, {1, 5}, 0.0), (geom::Vec2{0, 5}));
}

TEST(PointInput, TiltedUcsIsNotedOncePerDrawing) {
  Session s = test::session_with_drawing();
  auto& h = (*s.active_document_mut())->header;
  h.set("UCSXDIR", geom::Vec3{1, 0, 1});
  h.set("UCSYDIR", geom::Vec3{0, 1, 0});
  ASSERT_TRUE(s.submit_typed_line("line 1,2 3,4 5,6"));
  const auto notes = std::count(s.history.begin(), s.history.end(),
                                "The current UCS is tilted out of the XY plane; points are read and shown in the "
                                "World UCS for now.");
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(line_at(s, 0x100).a, (geom::Vec3{1, 2, 0}));
}

TEST(PointInput, SnapNamesAndFilters) {
  EXPECT_EQ(parse_snap_keyword("END"), 1u);
  EXPECT_EQ(parse_snap_keyword("_endpoint"), 1u);
  EXPECT_EQ(parse_snap_keyword("centre"), 4u);
  EXPECT_EQ(parse_snap_keyword("app"), 2048u);
  EXPECT_EQ(parse_snap_keyword("non"), 0u);
  EXPECT_FALSE(parse_snap_keyword("en"));
  EXPECT_FALSE(parse_snap_keyword("endpoints"));
  EXPECT_EQ(parse_point_filter(".XY"), (FilterAxes{true, true, false}));
  EXPECT_FALSE(parse_point_filter(".xyz"));
}

TEST(PointInput, GreekLayoutNamesAtNamePrompts) {
  // A name prompt: the hatch pattern typed on the Greek layout arrives under its own name.
  class AsksName : public Command {
   public:
    explicit AsksName(std::string& got) : got_(got) {}
    std::string_view name() const override { return "ASK"; }
    Prompt prompt(const Session&) const override {
      Prompt p = Prompt::make("Enter a pattern name", {}, false, false, true);
      p.extra_text = "ANSI31";
      return p;
    }
    StepResult input(Session&, const PromptInput& in) override {
      got_ = std::get<input::Text>(in).text;
      return Step::Done;
    }

   private:
    std::string& got_;
  };
  Session s = test::session_with_drawing();
  std::string got;
  s.active_command = ActiveCommand{"ask", {}, std::make_unique<AsksName>(got), s.current()->drawing};
  ASSERT_TRUE(s.submit_typed_line("ΑΝΣΙ31"));  // the keys a, n, s, i
  EXPECT_EQ(got, "ANSI31");
}

namespace {

// A point prompt shaped by the test; records what arrived.
class AsksPoint : public Command {
 public:
  AsksPoint(Prompt p, std::optional<PromptInput>& got) : prompt_(std::move(p)), got_(got) {}
  std::string_view name() const override { return "ASKPOINT"; }
  Prompt prompt(const Session&) const override { return prompt_; }
  StepResult input(Session&, const PromptInput& in) override {
    got_ = in;
    return Step::Done;
  }

 private:
  Prompt prompt_;
  std::optional<PromptInput>& got_;
};

}  // namespace

// A typed distance goes along the tracking alignment under the cursor, or from the foot of a
// deferred perpendicular toward the cursor, before direct distance entry is considered.
TEST(PointInput, DistanceAlongTrackingLineAndFromDeferredPerpendicular) {
  struct Case {
    const char* name;
    std::optional<geom::Vec2> base;
    std::optional<SnapRecord> snap;
    std::optional<TrackingHover> hover;
    geom::Vec2 cursor;
    bool number = false;
    std::optional<geom::Vec2> want;  // none: arrives as text
  };
  const SnapRecord perp_line{{5, 0}, SnapKind::Perpendicular, doc::Handle(0x100)};
  const SnapRecord perp_circle{{13, 0}, SnapKind::Perpendicular, doc::Handle(0x101)};
  const TrackingHover along_x{{1, 1}, {6, 1}, {6, 1.2}};
  const Case cases[] = {
      {"tracking line", std::nullopt, std::nullopt, along_x, {6, 1.2}, false, geom::Vec2{4, 1}},
      {"tracking line wins over the base", geom::Vec2{0, 0}, std::nullopt, along_x, {6, 1.2}, false,
       geom::Vec2{4, 1}},
      {"hover taken elsewhere: direct distance", geom::Vec2{0, 0}, std::nullopt, along_x, {0, 7}, false,
       geom::Vec2{0, 3}},
      {"point-only hover: direct distance", geom::Vec2{0, 0}, std::nullopt,
       TrackingHover{{1, 1}, {6, 1}, {0, 7}, true}, {0, 7}, false, geom::Vec2{0, 3}},
      {"stale hover", std::nullopt, std::nullopt, TrackingHover{{1, 1}, {6, 1}, {6, 1.2}, false, true}, {6, 1.2},
       false, std::nullopt},
      {"number prompt keeps its number", std::nullopt, std::nullopt, along_x, {6, 1.2}, true, std::nullopt},
      {"deferred perpendicular on a line", std::nullopt, perp_line, std::nullopt, {4, 8}, false, geom::Vec2{4, 3}},
      {"deferred perpendicular on a circle", std::nullopt, perp_circle, std::nullopt, {20, 0}, false,
       geom::Vec2{16, 0}},
      {"cursor on the line: no direction", std::nullopt, perp_line, std::nullopt, {4, 0}, false, std::nullopt},
      {"with a base point: direct distance", geom::Vec2{0, 0}, perp_line, std::nullopt, {0, 7}, false,
       geom::Vec2{0, 3}},
      {"tangent context is not perpendicular", std::nullopt,
       SnapRecord{{13, 0}, SnapKind::Tangent, doc::Handle(0x101)}, std::nullopt, {20, 0}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = test::session_with_drawing();
    ASSERT_EQ(test::add(s, doc::Line{{-10, 0, 0}, {10, 0, 0}}), doc::Handle(0x100));
    ASSERT_EQ(test::add(s, doc::Circle{{10, 0, 0}, 3}), doc::Handle(0x101));
    Prompt p = Prompt::make("Specify a point", {}, true, c.number, false);
    p.base_point = c.base;
    p.snap_context = c.snap;
    std::optional<PromptInput> got;
    s.active_command = ActiveCommand{"askpoint", {}, std::make_unique<AsksPoint>(p, got), s.current()->drawing};
    s.tracking_hover = c.hover;
    s.cursor = c.cursor;
    ASSERT_TRUE(read_point_input(s, "3", false));
    ASSERT_TRUE(got);
    if (c.want) {
      const auto* pt = std::get_if<input::Point>(&*got);
      ASSERT_TRUE(pt);
      EXPECT_NEAR(pt->p.x, c.want->x, 1e-9);
      EXPECT_NEAR(pt->p.y, c.want->y, 1e-9);
    } else {
      EXPECT_TRUE(std::holds_alternative<input::Text>(*got));
    }
  }
}

// Resolving a segment whose ends may be deferred snaps.
TEST(PointInput, DeferredSnapSegments) {
  using snap::SnapEnd;
  const DeferredSnap perp_line{DeferredLine{{0, 0}, {10, 0}}, SnapKind::Perpendicular};
  const DeferredSnap tan_circle{DeferredCircle{1, {0, 0}}, SnapKind::Tangent};
  struct Case {
    const char* name;
    SnapEnd a, b;
    std::optional<std::pair<geom::Vec2, geom::Vec2>> want;
  };
  const double t = std::sqrt(3.0) / 2;
  const Case cases[] = {
      {"two points", geom::Vec2{1, 2}, geom::Vec2{3, 4}, std::pair{geom::Vec2{1, 2}, geom::Vec2{3, 4}}},
      {"perpendicular first", perp_line, geom::Vec2{3, 4}, std::pair{geom::Vec2{3, 0}, geom::Vec2{3, 4}}},
      {"perpendicular second", geom::Vec2{-2, 5}, perp_line, std::pair{geom::Vec2{-2, 5}, geom::Vec2{-2, 0}}},
      {"tangent", geom::Vec2{2, 0}, tan_circle, std::pair{geom::Vec2{2, 0}, geom::Vec2{0.5, t}}},
      {"tangent from inside", geom::Vec2{0.5, 0}, tan_circle, std::nullopt},
      {"both deferred", perp_line, tan_circle, std::nullopt},
      {"not finite", geom::Vec2{INFINITY, 0}, geom::Vec2{0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = snap::resolve_deferred_snap_segment(c.a, c.b);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->first.x, c.want->first.x, 1e-9);
    EXPECT_NEAR(got->first.y, c.want->first.y, 1e-9);
    EXPECT_NEAR(got->second.x, c.want->second.x, 1e-9);
    EXPECT_NEAR(got->second.y, c.want->second.y, 1e-9);
  }
}

// What a LISP value typed at a point prompt answers.
TEST(PointInput, LispValuesAnswerThePrompt) {
  using lisp::LispValue;
  struct Case {
    const char* name;
    LispValue value;
    std::optional<geom::Vec2> want;  // none: nothing delivered
    const char* printed = nullptr;
  };
  const Case cases[] = {
      {"integer: direct distance", std::int32_t{3}, geom::Vec2{0, 3}},
      {"real: direct distance", 2.5, geom::Vec2{0, 2.5}},
      {"text: typed coordinates in the UCS", std::string("4,5"), geom::Vec2{14, 5}},
      {"point list in the UCS", lisp::list_from_vec({std::int32_t{1}, 2.0}), geom::Vec2{11, 2}},
      {"three numbers", lisp::list_from_vec({1.0, 2.0, 3.0}), geom::Vec2{11, 2}},
      {"nil", lisp::Nil{}, std::nullopt},
      {"symbol", lisp::Symbol{"FOO"}, std::nullopt, "Invalid input: FOO"},
      {"four numbers", lisp::list_from_vec({1.0, 2.0, 3.0, 4.0}), std::nullopt, "Invalid input: (1 2 3 4)"},
      {"a list with text", lisp::list_from_vec({std::string("a\"b"), lisp::EntityName{doc::Handle(0x2A)}}),
       std::nullopt, "Invalid input: (\"a\\\"b\" <Entity name: 2A>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = test::session_with_drawing();
    (*s.active_document_mut())->header.set("UCSORG", geom::Vec3{10, 0, 0});
    Prompt p = Prompt::make("Specify a point", {}, true, false, false);
    p.base_point = geom::Vec2{0, 0};
    std::optional<PromptInput> got;
    s.active_command = ActiveCommand{"askpoint", {}, std::make_unique<AsksPoint>(p, got), s.current()->drawing};
    s.cursor = {0, 7};
    const std::size_t from = s.history.size();
    ASSERT_TRUE(answer_lisp_value(s, c.value));
    if (c.want) {
      ASSERT_TRUE(got);
      const auto* pt = std::get_if<input::Point>(&*got);
      ASSERT_TRUE(pt);
      EXPECT_NEAR(pt->p.x, c.want->x, 1e-12);
      EXPECT_NEAR(pt->p.y, c.want->y, 1e-12);
    } else {
      EXPECT_FALSE(got);
    }
    if (c.printed) EXPECT_EQ(test::printed_since(s, from), (std::vector<std::string>{c.printed}));
  }
}

// A typed snap override finds its point at the next pick, or says it found none.
TEST(PointInput, SnapOverrideFindsItsPoint) {
  struct Case {
    const char* word;
    geom::Vec2 pick;
    std::optional<geom::Vec2> want;  // none: nothing found, the prompt stays
    const char* start = "line 0,0";
  };
  const Case cases[] = {
      {"end", {10.05, 0.02}, geom::Vec2{10, 0}},
      {"mid", {10.03, 5.01}, geom::Vec2{10, 5}},
      {"per", {10.02, 3.05}, geom::Vec2{10, 3}, "line 0,3"},  // the foot from the base point
      {"non", {10.05, 0.02}, geom::Vec2{10.05, 0.02}},
      {"cen", {10.05, 0.02}, std::nullopt},
      {"end", {30, 30}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.pick.x));
    Session s = test::session_with_drawing();
    const doc::Handle wall = test::add(s, doc::Line{{10, 0, 0}, {10, 10, 0}});
    ASSERT_TRUE(s.submit_typed_line(c.start));
    ASSERT_TRUE(s.submit_typed_line(c.word));
    const std::size_t from = s.history.size();
    ASSERT_TRUE(s.pick_point(c.pick.x, c.pick.y));
    EXPECT_TRUE(s.point_modifiers.empty());
    const doc::EntityPtr made = test::drawing(s).model.get(doc::Handle(wall.value + 1));
    if (c.want) {
      ASSERT_TRUE(made);
      expect_near(std::get<doc::Line>(made->kind).b, *c.want);
    } else {
      EXPECT_FALSE(made);
      const std::string name = std::string(c.word) == "cen" ? "Center" : "Endpoint";
      EXPECT_EQ(test::printed_since(s, from), (std::vector<std::string>{"No " + name + " found for specified point."}));
    }
  }
}

// A tracking alignment found before a point was taken is not used for the next typed distance.
TEST(PointInput, TrackingHoverIsStaleAfterAPoint) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_typed_line("line 1,1"));
  s.cursor = {6, 1.2};
  s.tracking_hover = TrackingHover{{1, 1}, {6, 1}, {6, 1.2}};
  ASSERT_TRUE(s.submit_typed_line("3"));
  expect_near(line_at(s, 0x100).b, {4, 1});
  ASSERT_TRUE(s.tracking_hover);
  EXPECT_TRUE(s.tracking_hover->stale);
  ASSERT_TRUE(s.submit_typed_line("3"));  // direct distance from (4, 1) toward the cursor
  const geom::Vec2 dir = geom::Vec2{2, 0.2} * (1.0 / std::hypot(2.0, 0.2));
  expect_near(line_at(s, 0x101).b, geom::Vec2{4, 1} + dir * 3.0);
}
