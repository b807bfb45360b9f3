#include <gtest/gtest.h>

#include "engine/prompt.hpp"
#include "engine/ucs.hpp"

using engine::Prompt;

TEST(Prompt, DisplayText) {
  struct Case {
    const char* message;
    std::vector<std::string> keywords;
    std::optional<std::string> def;
    const char* text;
  };
  const Case cases[] = {
      {"Specify first point", {}, std::nullopt, "Specify first point:"},
      {"Specify next point", {"Close", "Undo"}, std::nullopt, "Specify next point or [Close/Undo]:"},
      {"", {"Yes", "No"}, std::nullopt, "[Yes/No]:"},
      {"Delete it?", {"Yes", "No"}, std::string("No"), "Delete it? [Yes/No] <No>:"},
      {"Enter an option", {"On", "Off"}, std::nullopt, "Enter an option [On/Off]:"},
      {"Viewport View Locking", {"On"}, std::nullopt, "Viewport View Locking [On]:"},
      {"Enter new value for OSMODE", {}, std::string("4133"), "Enter new value for OSMODE <4133>:"},
  };
  for (const auto& c : cases) {
    Prompt p = Prompt::make(c.message, c.keywords, true, false, false);
    p.default_value = c.def;
    EXPECT_EQ(p.display_text(), c.text) << c.message;
  }
}

TEST(Prompt, VerbatimKeepsTheMessageWithoutLineBreaksAtItsEnds) {
  Prompt p = Prompt::make("\r\nPick a point: \n", {"A"}, true, false, false);
  p.verbatim = 1;
  EXPECT_EQ(p.display_text(), "Pick a point: ");
}

TEST(Prompt, FromLispRequest) {
  engine::InputRequest r;
  r.state = engine::InputRequest::State::Pending;
  r.kind = 1;
  r.message = "Where: ";
  r.first_point_taken = true;
  r.first_point = {1.0, 2.0, 0.0};
  engine::Ucs moved;
  moved.origin = {10.0, 0.0, 0.0};
  Prompt p = Prompt::from_request(r, moved);
  EXPECT_EQ(p.display_text(), "Specify second point: ");
  ASSERT_TRUE(p.base_point);
  EXPECT_EQ(*p.base_point, (geom::Vec2{11.0, 2.0}));
  EXPECT_TRUE(p.accepts_point);
  EXPECT_FALSE(p.accepts_number);
  EXPECT_FALSE(p.accepts_text);

  engine::InputRequest sel;
  sel.state = engine::InputRequest::State::Pending;
  sel.kind = 8;
  Prompt s = Prompt::from_request(sel, engine::Ucs::world());
  EXPECT_EQ(s.display_text(), "Select object: ");
  EXPECT_TRUE(s.selection_set);

  engine::InputRequest num;
  num.kind = 4;
  num.keywords = {"Yes"};
  Prompt n = Prompt::from_request(num, engine::Ucs::world());
  EXPECT_TRUE(n.accepts_number);
  EXPECT_TRUE(n.accepts_text);  // keywords make text acceptable
  EXPECT_FALSE(n.accepts_point);
}
