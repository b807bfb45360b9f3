#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmdline.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {
VoidResult point(Session& s, double x, double y) { return s.input_line(input::Point{{x, y}}); }
}  // namespace

TEST(CommandLine, CommandNamesInTheirTypedForms) {
  for (const char* typed : {"_LINE", ".line", "LINE", "line", "  l  ", "_.L", "λινε"}) {
    Session s = test::session_with_drawing();
    ASSERT_TRUE(s.submit_line(typed)) << typed;
    EXPECT_EQ(s.history.back(), "Command: LINE") << typed;
    ASSERT_TRUE(s.active_command) << typed;
    EXPECT_EQ(s.active_command->name, "line");
    EXPECT_EQ(s.prompt_text(), "LINE Specify first point:");
    EXPECT_EQ(s.last_command, "line");
  }
}

TEST(CommandLine, UnknownNames) {
  Session s = test::session_with_drawing();
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"Foo", "unknown command `Foo`"},
      {"-osmode", "unknown command `-osmode`"},  // a prefix skips the variable lookup
      {"_nosuch", "unknown command `_nosuch`"},
      {"'Bar", "unknown command `Bar`"},
  };
  for (const auto& c : cases) {
    auto r = s.submit_line(c.line);
    ASSERT_FALSE(r) << c.line;
    EXPECT_EQ(r.error().fmt(), c.error);
  }
  EXPECT_FALSE(s.last_command);
  EXPECT_EQ(s.command_serial, 0u);
}

TEST(CommandLine, RefusedCommandsDoNotBecomeTheLastCommand) {
  Session s;
  auto r = s.submit_line("line");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "command `line` is not available right now: no drawing open");
  EXPECT_FALSE(s.last_command);
  EXPECT_TRUE(s.history.empty());
}

TEST(CommandLine, OperationRowsPrintTheirMessage) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("ortho"));
  EXPECT_EQ(test::printed_since(s, 0), (std::vector<std::string>{"Command: ORTHO", "<Ortho on>"}));
  EXPECT_TRUE(s.settings.orthomode);
  EXPECT_FALSE(s.active_command);
}

TEST(CommandLine, TransparentCommandsInsideLine) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  std::size_t mark = s.history.size();
  // An operation row runs at once and prints only its title.
  ASSERT_TRUE(s.submit_line("'grid"));
  EXPECT_EQ(test::printed_since(s, mark), (std::vector<std::string>{">>Grid Display"}));
  EXPECT_FALSE(s.settings.gridmode);
  EXPECT_EQ(s.prompt_text(), "LINE Specify next point or [Undo]:");

  // An interactive one suspends LINE until it ends.
  mark = s.history.size();
  ASSERT_TRUE(s.submit_line("'setvar"));
  EXPECT_EQ(test::printed_since(s, mark), (std::vector<std::string>{">>SETVAR"}));
  EXPECT_EQ(s.prompt_text(), ">>SETVAR Enter variable name or [?]:");
  ASSERT_TRUE(s.submit_line("'ortho"));  // operation rows may still run
  ASSERT_TRUE(s.submit_line("'setvar"));
  EXPECT_EQ(s.history.back(), "A transparent command is already in progress.");
  EXPECT_EQ(s.active_command->name, "setvar");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "Resuming LINE command.");
  EXPECT_EQ(s.prompt_text(), "LINE Specify next point or [Undo]:");
  ASSERT_TRUE(point(s, 1, 0));
  EXPECT_EQ(test::drawing(s).model.count(), 1u);

  // A transparent prefix on a row that may not run transparently starts it normally.
  mark = s.history.size();
  ASSERT_TRUE(s.submit_line("'line"));
  EXPECT_EQ(test::printed_since(s, mark), (std::vector<std::string>{"*Cancel*", "Command: LINE"}));
}

TEST(CommandLine, SystemVariableNameStartsSetvar) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("osmode"));
  EXPECT_EQ(s.history.back(), "Command: SETVAR");
  EXPECT_EQ(s.prompt_text(), "SETVAR Enter new value for OSMODE <4133>:");
  ASSERT_TRUE(s.input_line(input::Text{"40000"}));
  EXPECT_EQ(s.history.back(), "invalid parameters for `setvar`: invalid value for OSMODE");
  EXPECT_EQ(s.prompt_text(), "SETVAR Enter new value for OSMODE <4133>:");
  const auto rev = s.current()->revision;
  ASSERT_TRUE(s.input_line(input::Text{"37"}));
  EXPECT_EQ(s.settings.osmode, 37u);
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->revision, rev + 1);
  EXPECT_EQ(s.last_command, "setvar");
}

TEST(CommandLine, UndoWordAnswersAPromptThatOffersUndo) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_line("line"));
  ASSERT_TRUE(point(s, 0, 0));
  ASSERT_TRUE(point(s, 1, 0));
  ASSERT_TRUE(point(s, 1, 1));
  ASSERT_EQ(test::drawing(s).model.count(), 2u);
  const auto serial = s.command_serial;
  ASSERT_TRUE(s.submit_line("u"));
  EXPECT_EQ(s.history.back(), "Command: U");
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
  EXPECT_EQ(s.command_serial, serial);
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(s.prompt_text(), "LINE Specify next point or [Undo]:");
}

TEST(CommandLine, EnterAtTheIdlePromptRepeatsTheLastCommand) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.input_line(input::Enter{}));  // nothing has run yet
  EXPECT_TRUE(s.history.empty());
  ASSERT_TRUE(s.submit_line("l"));
  ASSERT_TRUE(point(s, 0, 0));
  ASSERT_TRUE(point(s, 2, 0));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "Command: LINE");
  EXPECT_EQ(s.prompt_text(), "LINE Specify first point:");
  EXPECT_EQ(s.recent_commands(5), (std::vector<std::string>{"line"}));
}

TEST(GreekLayout, Readings) {
  struct Case {
    const char* text;
    std::optional<std::string> latin;
  };
  const Case cases[] = {
      {"λινε", "line"},
      {"ΛΙΝΕ", "line"},
      {"ζοομ", "zoom"},
      {"ς;", "wq"},
      {"ά", "a"},
      {"α\u0301\u0308", "a"},      // one mark of each kind on a letter
      {"α\u0301\u0301", std::nullopt},  // the same mark twice
      {"\u0301α", std::nullopt},        // a mark on nothing
      {"line", std::nullopt},           // no Greek letter
      {"λ\u00e9", std::nullopt},        // a character no Greek layout gives
      {"-λινε", "-line"},
  };
  for (const auto& c : cases) EXPECT_EQ(greek_layout_to_latin(c.text), c.latin) << c.text;
}
