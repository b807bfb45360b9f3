// The drawing summary that automation clients and `vellmore-cli info` read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/file_commands.hpp"
#include "engine/session.hpp"

namespace engine {
namespace {

using json = nlohmann::ordered_json;

TEST(DrawingInspect, NewDrawingAndArguments) {
  Session s;
  EXPECT_EQ(s.run_command("drawing.inspect", json::object()).error().fmt(),
            "command `drawing.inspect` is not available right now: no drawing open");
  new_document(s, false);
  auto r = s.run_command("drawing.inspect", json::object());
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["entityCount"], 0);
  EXPECT_EQ((*r)["counts"], json::object());
  EXPECT_TRUE((*r)["extents"].is_null());
  EXPECT_EQ((*r)["space"], "Model");
  EXPECT_EQ((*r)["selection"], json::array());
  EXPECT_EQ((*r)["skipped"], (json{{"count", 0}, {"sections", json::object()}}));
  EXPECT_FALSE((*r)["dirty"].get<bool>());
  EXPECT_FALSE(r->contains("entities"));
  // Keys come out in byte order.
  std::string previous;
  for (const auto& [k, v] : r->items()) {
    EXPECT_LT(previous, k);
    previous = k;
  }
  ASSERT_TRUE(s.run_command("line", json{{"points", {{0, 0}, {3, 4}}}}));
  auto with = s.run_command("drawing.inspect", json{{"entities", true}, {"limit", 0}});
  EXPECT_EQ((*with)["entities"], json::array());
  EXPECT_TRUE((*with)["dirty"].get<bool>());
  EXPECT_EQ((*with)["undo"].size(), 1u);
  EXPECT_EQ((*with)["counts"], (json{{"Line", 1}}));
  auto fraction = s.run_command("drawing.inspect", json{{"entities", true}, {"limit", 3.5}});
  ASSERT_EQ((*fraction)["entities"].size(), 1u);  // an unusable limit leaves the default
  const auto& summary = (*fraction)["entities"][0];
  EXPECT_EQ(summary["type"], "Line");
  EXPECT_EQ(summary["color"], "ByLayer");
  EXPECT_EQ(summary["transparency"], "ByLayer");
  auto not_true = s.run_command("drawing.inspect", json{{"entities", 1}});
  EXPECT_FALSE(not_true->contains("entities"));
}

}  // namespace
}  // namespace engine
