#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/file_access.hpp"
#include "engine/ops.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(OpsArguments, Points) {
  struct Case {
    const char* json;
    std::optional<geom::Vec2> p;
  };
  const Case cases[] = {
      {"[1, 2, 3]", geom::Vec2{1, 2}},   {R"({"x": 1, "y": 2, "z": 3})", geom::Vec2{1, 2}},
      {"[1]", std::nullopt},             {R"({"x": 1})", std::nullopt},
      {R"([1, "2"])", std::nullopt},     {R"("1,2")", geom::Vec2{1, 2}},
      {R"("10<0")", geom::Vec2{10, 0}},  {R"("@3,4")", geom::Vec2{3, 4}},
      {R"("#3,4")", geom::Vec2{3, 4}},   {R"("5'6,0")", geom::Vec2{66, 0}},
      {R"("1,2,x")", std::nullopt},      {"true", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ops::json_point(Json::parse(c.json)), c.p) << c.json;
  const auto up = ops::json_point(Json("5<90"));
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->x, 0, 1e-12);
  EXPECT_NEAR(up->y, 5, 1e-12);

  const Json args = Json::parse(R"({"a": [0, 0], "list": [[0, 0], "1,1"], "bad": [[0, 0], [1]], "n": 2.5, "t": "x",
                                    "f": true, "z": 0, "neg": -1, "nul": null, "s": "3"})");
  EXPECT_EQ(ops::arg_points(args, "list")->size(), 2u);
  EXPECT_FALSE(ops::arg_points(args, "bad"));
  EXPECT_EQ(ops::required_point("op", args, "missing").error().fmt(),
            "invalid parameters for `op`: `missing` ([x, y]) is required");
  EXPECT_EQ(ops::arg_number(args, "n", 1), 2.5);
  EXPECT_EQ(ops::arg_number(args, "t", 1), 1);
  EXPECT_EQ(ops::required_number("op", args, "s").error().fmt(), "invalid parameters for `op`: `s` (number) is required");
  EXPECT_TRUE(ops::arg_bool(args, "f", false));
  EXPECT_FALSE(ops::arg_bool(args, "s", false));
  EXPECT_EQ(ops::arg_str(args, "t"), "x");
  EXPECT_FALSE(ops::arg_str(args, "n"));
  EXPECT_EQ(ops::arg_positive("op", args, "z", false).error().fmt(), "invalid parameters for `op`: `z` must be positive");
  EXPECT_EQ(ops::arg_positive("op", args, "neg", true).error().fmt(),
            "invalid parameters for `op`: `neg` must be zero or positive");
  EXPECT_FALSE(ops::arg_positive("op", args, "t", true));
  EXPECT_EQ(*ops::arg_positive("op", args, "z", true), 0.0);
  EXPECT_EQ(*ops::arg_positive("op", args, "nul", false), std::nullopt);
  EXPECT_EQ(*ops::arg_positive("op", Json(3), "z", false), std::nullopt);
  EXPECT_EQ(ops::handle_result(doc::Handle(255)), Json::parse(R"({"handle": "FF"})"));
  EXPECT_EQ(ops::handle_result(doc::Handle(418)), Json::parse(R"({"handle": "1A2"})"));
}

TEST(OpsArguments, TextOrFile) {
  const auto dir = std::filesystem::temp_directory_path() / "vellmore_ops_test";
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string exact = write("exact.pat", std::string(ops::kMaxDefinitionBytes, 'a'));
  const std::string over = write("over.pat", std::string(ops::kMaxDefinitionBytes + 1, 'a'));
  const std::string broken = write("broken.pat", "ok\xff\xc3(");

  auto read = [](const Json& args) { return ops::text_or_file("hatch.patterns", args, "path", "text"); };
  EXPECT_EQ(read(Json{{"text", "*A"}, {"path", over}})->value().source, "the given text");
  EXPECT_EQ(read(Json{{"text", 5}, {"path", exact}})->value().text.size(), ops::kMaxDefinitionBytes);
  EXPECT_EQ(read(Json{{"path", over}}).error().fmt(), "invalid parameters for `hatch.patterns`: " + over + ": larger than 8 MB");
  EXPECT_EQ(read(Json{{"path", broken}})->value().text, "ok\xEF\xBF\xBD\xEF\xBF\xBD(");
  EXPECT_EQ(read(Json{{"path", 3}}).error().fmt(), "invalid parameters for `hatch.patterns`: `path` must be a file path");
  EXPECT_FALSE(read(Json::object())->has_value());
  EXPECT_FALSE(read(Json{{"path", nullptr}})->has_value());
  EXPECT_EQ(read(Json{{"text", std::string(ops::kMaxDefinitionBytes + 1, 'a')}}).error().fmt(),
            "invalid parameters for `hatch.patterns`: `text` is larger than 8 MB");
  const auto missing = read(Json{{"path", (dir / "none.pat").string()}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text.find("No such file"), std::string::npos);

  {
    // Under a policy only files inside its roots are read.
    const auto inner = dir / "inner";
    std::filesystem::create_directories(inner);
    auto policy = FileAccessPolicy::from_roots(inner.string(), std::nullopt);
    ASSERT_TRUE(policy);
    file_access::with_policy(*policy, [&] {
      const auto refused = read(Json{{"path", exact}});
      ASSERT_FALSE(refused);
      EXPECT_NE(refused.error().text.find("outside the read root"), std::string::npos);
      EXPECT_TRUE(file_access::check_read((inner / "x.pat").string()) == std::nullopt);
      EXPECT_TRUE(file_access::check_read((inner / ".." / "exact.pat").string()));
    });
  }
  EXPECT_FALSE(file_access::check_read(exact));
  std::filesystem::remove_all(dir);
}
