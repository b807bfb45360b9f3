#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(LineOperation, PointsClosingAndErrors) {
  struct Case {
    const char* args;
    std::size_t lines;  // when no error
    const char* error;
  };
  const Case cases[] = {
      {R"({"points": [[0,0],[0,0]]})", 0, "invalid parameters for `line`: need at least 2 different points"},
      {R"({"points": [[0,0]]})", 0, "invalid parameters for `line`: need at least 2 points"},
      {R"({"points": [[0,0], "x"]})", 0, "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required"},
      {R"({})", 0, "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required"},
      {R"({"points": [[0,0],[1,0],[1,1]], "closed": true})", 3, nullptr},
      {R"({"points": [[0,0],[1,0]], "closed": true})", 1, nullptr},
      {R"({"points": [[0,0],[1,0],[1,1]], "closed": 1})", 2, nullptr},
      {R"({"points": [[0,0],[1,0],[0,0]], "closed": true})", 2, nullptr},
      {R"({"points": ["0,0", {"x": 2, "y": 0}, [2, 2]]})", 2, nullptr},
  };
  for (const auto& c : cases) {
    Session s = test::session_with_drawing();
    auto r = s.run_command("line", Json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().fmt(), c.error);
      EXPECT_TRUE(test::drawing(s).model.empty());
    } else {
      ASSERT_TRUE(r) << c.args << ": " << r.error().fmt();
      EXPECT_EQ((*r)["handles"].size(), c.lines) << c.args;
      EXPECT_EQ(test::drawing(s).model.count(), c.lines) << c.args;
    }
  }
}

TEST(LineOperation, NewLinesTakeTheCurrentPropertiesAndSpace) {
  Session s = test::session_with_drawing();
  auto& d = **s.active_document_mut();
  d.header.set("CLAYER", "Walls");
  d.header.set("THICKNESS", 2.0);
  s.current()->layout = "Layout1";
  auto r = s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})"));
  ASSERT_TRUE(r);
  const auto& now = test::drawing(s);
  EXPECT_TRUE(now.model.empty());
  const auto e = now.layouts.front().entities.get(doc::Handle(0x100));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->common.layer, "Walls");
  EXPECT_EQ(e->common.thickness, 2.0);
  EXPECT_NE(now.layer("Walls"), nullptr);
}
