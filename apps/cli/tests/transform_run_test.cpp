// Moving, copying, rotating, scaling, mirroring, stretching and erasing through `vellmore-cli run --cmd`,
// with the property sheet read back and a property set: each prints its JSON result on one line.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "run_binary.hpp"

TEST(TransformRun, OperationsAnswerOneJsonLineEach) {
  cli_test::TempDir dir;
  auto r = cli_test::run_cli({"run", "--cmd", R"(line {"points":[[0,0],[10,0]]})",
                              "--cmd", R"(move {"handles":["{last}"],"delta":[5,0]})",
                              "--cmd", R"(copy {"delta":[0,10],"count":2,"handles":["{last}"]})",
                              "--cmd", R"(rotate {"handles":["{last}"],"base":[0,0],"angle":90})",
                              "--cmd", R"(scale {"handles":["{last}"],"base":[0,0],"factor":2})",
                              "--cmd", R"(mirror {"handles":["{last}"],"p1":[0,0],"p2":[0,1]})",
                              "--cmd", R"(stretch {"window":[[14,-1],[16,1]],"delta":[1,0]})",
                              "--cmd", R"(properties.set {"handles":["{last}"],"color":1})",
                              "--cmd", R"(properties.describe {"handles":["{last}"]})",
                              "--cmd", R"(erase {"handles":["{last}"]})",
                              "--cmd", R"(oops {})"},
                             {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') out.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(out.size(), 11u) << r.out;
  EXPECT_EQ(out[1]["moved"], 1);
  EXPECT_EQ(out[2]["handles"].size(), 2u);
  EXPECT_EQ(out[6]["stretched"], 1);
  EXPECT_EQ(out[7]["changed"], 1);
  EXPECT_EQ(out[8]["groups"][0]["rows"][0]["value"], "Red");
  EXPECT_EQ(out[9]["erased"], 1);
  EXPECT_EQ(out[10]["restored"], 1);
}
