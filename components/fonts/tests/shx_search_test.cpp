#include "fonts/shx_search.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "font_files.hpp"

namespace {

namespace fs = std::filesystem;
using fonts::shx_fonts::ShxRegistry;
using fonts_test::TempFolder;

const fs::path kShx = fs::path(VELLMORE_CORPUS_DIR) / "support" / "ltypeshp.shx";

struct RefuseUnder final : fonts::shx_fonts::ShxReadGuard {
  fs::path folder;
  explicit RefuseUnder(fs::path f) : folder(std::move(f)) {}
  bool allows(const fs::path& p) const override { return !p.string().starts_with(folder.string()); }
};

TEST(ShxSearch, FileKeys) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"C:\\Fonts\\RomanS.SHX", "romans.shx"}, {" txt ", "txt.shx"},      {"fonts/iso.shx", "iso.shx"},
      {"arial.ttf", std::nullopt},            {"Times New Roman", std::nullopt}, {"Vellmore Stroke", std::nullopt},
      {".shx", std::nullopt},                 {"", std::nullopt},        {"a:b.shx", std::nullopt},
      {"bad\x07.shx", std::nullopt},          {".hidden", ".hidden.shx"} /* a leading dot is no extension */,
  };
  for (const auto& c : cases) EXPECT_EQ(fonts::shx_fonts::file_key(c.name), c.key) << c.name;
  EXPECT_EQ(fonts::shx_fonts::file_key(std::string(256, 'a')), std::nullopt);
  const auto parts = fonts::shx_fonts::split_path_list(R"(/a;;"/b;c";/d)");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1], fs::path("/b;c"));
}

TEST(ShxSearch, FoldersCaseAndCache) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempFolder drawings("shx-drawings"), env("shx-env");
  fs::copy_file(kShx, drawings.path / "ROMANS.SHX");
  fs::copy_file(kShx, env.path / "Simplex.Shx");
  ShxRegistry r({env.path});
  EXPECT_FALSE(r.find("romans"));  // not searched yet: no drawing folder
  r.add_drawing_folder(drawings.path);
  EXPECT_EQ(r.generation(), 1u);
  EXPECT_TRUE(r.find("RomanS.shx"));   // the upper-case attempt
  EXPECT_TRUE(r.find("simplex"));      // by listing, in the environment folder
  EXPECT_FALSE(r.find("Vellmore Stroke"));
  // A miss is remembered until a folder is registered; the same folder again changes nothing.
  EXPECT_FALSE(r.find("isocp"));
  fs::copy_file(kShx, drawings.path / "isocp.shx");
  EXPECT_FALSE(r.find("isocp"));
  r.add_drawing_folder(drawings.path);
  EXPECT_EQ(r.generation(), 1u);
  EXPECT_FALSE(r.find("isocp"));
  TempFolder other("shx-other");
  r.add_drawing_folder(other.path);
  EXPECT_EQ(r.generation(), 2u);
  EXPECT_TRUE(r.find("isocp"));
}

TEST(ShxSearch, GuardsAndTheFolderLimit) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempFolder drawings("shx-guarded"), env("shx-env2");
  fs::copy_file(kShx, drawings.path / "romans.shx");
  ShxRegistry r({env.path});
  r.add_drawing_folder(drawings.path, std::pair{std::string("client"), std::make_shared<RefuseUnder>(drawings.path)});
  EXPECT_FALSE(r.find("romans"));  // refused in its folder, and not in the environment folder
  fs::copy_file(kShx, env.path / "romans.shx");
  TempFolder bump("shx-bump");
  r.add_drawing_folder(bump.path);
  EXPECT_TRUE(r.find("romans"));  // the environment folder is not guarded

  // Thirty-three folders: the oldest is no longer searched.
  TempFolder first("shx-first");
  fs::copy_file(kShx, first.path / "only.shx");
  ShxRegistry many({});
  many.add_drawing_folder(first.path);
  EXPECT_TRUE(many.find("only"));
  std::vector<std::unique_ptr<TempFolder>> rest;
  for (int i = 0; i < 32; ++i) {
    rest.push_back(std::make_unique<TempFolder>("shx-n" + std::to_string(i)));
    many.add_drawing_folder(rest.back()->path);
  }
  EXPECT_FALSE(many.find("only"));
}

}  // namespace
