// ui.render of the headless back end: image sizes, windows, styles and the written file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/cmd/file_commands.hpp"
#include "mcp/headless.hpp"

namespace mcp_server {
namespace {

namespace fs = std::filesystem;

struct RenderCase {
  const char* name;
  Json params;
  std::uint32_t width, height;
};

HeadlessBackend backend_with_a_line() {
  engine::Session s;
  engine::new_document(s, false);
  (void)s.run_command("line", nlohmann::ordered_json{{"points", {{0, 0}, {100, 50}}}});
  return HeadlessBackend(std::move(s), nullptr);
}

TEST(HeadlessRender, ImageSizesFollowTheRequestAndTheWindowShape) {
  auto backend = backend_with_a_line();
  const RenderCase cases[] = {
      {"defaults", Json::object(), 1600, 1000},
      {"clamped_and_cut", Json{{"width", 5}, {"height", 20000}}, 16, 8192},
      {"cut_to_whole", Json{{"width", 100.7}, {"height", 40}}, 100, 40},
      {"window_without_size", Json{{"window", {{0, 0}, {20, 10}}}}, 1600, 800},
      {"window_height_only", Json{{"window", {{20, 10}, {0, 0}}}, {"height", 500}}, 1000, 500},
      {"flat_window_ignored", Json{{"window", {{0, 0}, {0, 10}}}}, 1600, 1000},
      {"malformed_window_ignored", Json{{"window", {{0, 0}, {1, 2, 3}}}}, 1600, 1000},
  };
  for (const auto& c : cases) {
    auto r = backend.call("ui.render", c.params);
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ((*r)["width"], c.width) << c.name;
    EXPECT_EQ((*r)["height"], c.height) << c.name;
    EXPECT_TRUE((*r)["pngBase64"].get<std::string>().starts_with("iVBORw0KGgo")) << c.name;
    EXPECT_FALSE((*r)["truncated"].get<bool>()) << c.name;
    EXPECT_FALSE(r->contains("path")) << c.name;
  }
}

TEST(HeadlessRender, StylesAreCheckedBeforeAnythingIsDrawnOrWritten) {
  auto backend = backend_with_a_line();
  const fs::path out = fs::temp_directory_path() / ("vellmore-render-" + std::to_string(::getpid()));
  struct Refusal {
    Json params;
    const char* message;
  };
  const Refusal refusals[] = {
      {Json{{"plot_style", "sepia.ctb"}, {"path", (out / "x.png").string()}},
       "unknown plot style table `sepia.ctb`: use none or one of default.ctb, monochrome.ctb, grayscale.ctb, "
       "default.stb, monochrome.stb"},
      {Json{{"background", "mauve"}}, "unknown background `mauve`: use dark, white, paper or #rrggbb"},
      {Json{{"background", 3}}, "`background` must be a string"},
  };
  for (const auto& c : refusals) EXPECT_EQ(backend.call("ui.render", c.params).error(), c.message) << c.params.dump();
  EXPECT_FALSE(fs::exists(out));
  for (const Json& fine : {Json{{"plot_style", "monochrome.ctb"}}, Json{{"plot_style", "NONE"}, {"background", "#ff8000"}},
                           Json{{"fit", false}}})
    EXPECT_TRUE(backend.call("ui.render", fine)) << fine.dump();
}

TEST(HeadlessRender, APathIntoNewFoldersIsWrittenAndTheUpperFolderReported) {
  auto backend = backend_with_a_line();
  const fs::path out = fs::temp_directory_path() / ("vellmore-render-" + std::to_string(::getpid()) + "-w");
  auto r = backend.call("ui.render", Json{{"path", (out / "a" / "b.png").string()}, {"width", 64}, {"height", 32}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["createdFolder"], out.string());
  EXPECT_EQ(fs::file_size(out / "a" / "b.png"), (*r)["bytes"].get<std::uint64_t>());
  auto again = backend.call("ui.render", Json{{"path", (out / "a" / "c.png").string()}});
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->contains("createdFolder"));
  fs::remove_all(out);

  // Outside the write root nothing is written, whatever the path.
  const fs::path root = fs::temp_directory_path() / ("vellmore-render-" + std::to_string(::getpid()) + "-root");
  fs::create_directories(root);
  engine::Session confined_session;
  engine::new_document(confined_session, false);
  HeadlessBackend confined(std::move(confined_session),
                           *engine::FileAccessPolicy::from_roots(std::nullopt, root.string()));
  for (const fs::path& outside : {root / ".." / "escape.png", fs::temp_directory_path() / "escape-abs.png"}) {
    auto refused = confined.call("ui.render", Json{{"path", outside.string()}});
    EXPECT_FALSE(refused) << outside;
    EXPECT_FALSE(fs::exists(outside)) << outside;
  }
  EXPECT_TRUE(confined.call("ui.render", Json{{"path", (root / "in.png").string()}}));
  EXPECT_TRUE(fs::exists(root / "in.png"));
  fs::remove_all(root);

  HeadlessBackend empty(engine::Session{}, nullptr);
  EXPECT_EQ(empty.call("ui.render", Json::object()).error(), "no drawing");
}

}  // namespace
}  // namespace mcp_server
