#include "fonts/catalog.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "font_files.hpp"

namespace {

namespace fs = std::filesystem;
using fonts_test::kDejaVu;
using fonts_test::TempFolder;

void touch(const fs::path& p) { fonts_test::write_file(p, {}); }

TEST(FontCatalog, ScanIndexesFontFilesByStemUserFirst) {
  TempFolder sys("sys"), user("user");
  touch(sys.path / "arial.ttf");
  touch(user.path / "Arial.TTF");
  touch(sys.path / "deep" / "er" / "Font.TTC");
  touch(sys.path / "x.OTC");
  touch(sys.path / "y.otf");
  touch(sys.path / "readme.txt");
  touch(sys.path / "font");
  touch(sys.path / ".ttf");
  fs::create_directory_symlink(sys.path, sys.path / "loop");  // not followed
  fs::create_directory_symlink(sys.path / "deep", user.path / "link");
  const auto index = fonts::scan_font_folders({sys.path, user.path, user.path / "missing"});
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index.at("arial"), user.path / "Arial.TTF");  // the folder given last is scanned first
  EXPECT_EQ(index.at("font"), sys.path / "deep" / "er" / "Font.TTC");
  EXPECT_TRUE(index.contains("x"));
  EXPECT_TRUE(index.contains("y"));
  // The same folder given twice is read once; the entry limit keeps what was found so far.
  EXPECT_EQ(fonts::scan_font_folders({sys.path, sys.path}).size(), 4u);
  EXPECT_LE(fonts::scan_font_folders({sys.path}, 2).size(), 2u);
  EXPECT_EQ(fonts::file_name_key("/f/ArialBD.TTF"), "arialbd");
}

TEST(FontCatalog, LoadsBytesOnceWithinTheFileLimit) {
  TempFolder dir("load");
  fs::copy_file(kDejaVu / "DejaVuSans.ttf", dir.path / "DejaVuSans.ttf");
  {
    std::ofstream big(dir.path / "big.ttf", std::ios::binary);
  }
  fs::resize_file(dir.path / "big.ttf", 100ull << 20);  // sparse: 100 MiB
  fonts::FontCatalog cat(fonts::scan_font_folders({dir.path}));
  EXPECT_FALSE(cat.read_data("big"));
  EXPECT_FALSE(cat.load_data("nothing"));
  auto a = cat.load_data("dejavusans");
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)->size(), fs::file_size(kDejaVu / "DejaVuSans.ttf"));
  EXPECT_EQ(cat.loaded_bytes(), (*a)->size());
  // The second load is the same shared bytes; a read gives the cached data too.
  EXPECT_EQ(*cat.load_data("dejavusans"), *a);
  EXPECT_EQ(*cat.read_data("dejavusans"), *a);
  EXPECT_EQ(cat.loaded_bytes(), (*a)->size());
}

// A collection of `declared` faces, every entry pointing at one copy of a real font.
fonts::FontData collection(std::uint32_t declared, const fonts::FontBytes& font) {
  fonts::FontBytes out;
  auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
  };
  out.insert(out.end(), {'t', 't', 'c', 'f'});
  put32(0x00010000);
  put32(declared);
  const std::uint32_t base = 12 + 4 * declared;
  for (std::uint32_t i = 0; i < declared; ++i) put32(base);
  const std::size_t start = out.size();
  out.insert(out.end(), font.begin(), font.end());
  // Table offsets count from the start of the file: move each one by where the font now begins.
  const std::uint32_t tables = (std::uint32_t{font[4]} << 8) | font[5];
  for (std::uint32_t t = 0; t < tables; ++t) {
    const std::size_t at = start + 12 + 16 * t + 8;
    std::uint32_t off = (std::uint32_t{out[at]} << 24) | (std::uint32_t{out[at + 1]} << 16) |
                        (std::uint32_t{out[at + 2]} << 8) | out[at + 3];
    off += base;
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<unsigned char>(off >> (24 - 8 * k));
  }
  return std::make_shared<const fonts::FontBytes>(std::move(out));
}

TEST(FontCatalog, CollectionFaces) {
  const fonts::FontData sans = fonts_test::read_file(kDejaVu / "DejaVuSans.ttf");
  EXPECT_EQ(fonts::collection_faces(sans), (std::vector<fonts::FaceRef>{{sans, 0}}));
  EXPECT_EQ(fonts::collection_faces(collection(3, *sans)).size(), 3u);
  EXPECT_EQ(fonts::collection_faces(collection(40, *sans)).size(), 32u);
  auto bytes = [](std::string s) { return std::make_shared<const fonts::FontBytes>(s.begin(), s.end()); };
  EXPECT_EQ(fonts::collection_faces(bytes("OTTO" + std::string(8, '\0'))).size(), 1u);
  EXPECT_TRUE(fonts::collection_faces(bytes(std::string("ttcf\0\1\0\0\0\0\0\3", 12) + "abcd")).empty());
  EXPECT_TRUE(fonts::collection_faces(bytes("OTTO")).empty());
  EXPECT_TRUE(fonts::collection_faces(bytes("wOFF" + std::string(20, '\0'))).empty());
  EXPECT_TRUE(fonts::collection_faces(nullptr).empty());
}

TEST(FontCatalog, FoldersOfThisMachine) {
  const auto folders = fonts::font_folders();
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders.front(), fs::path("/usr/share/fonts"));
  // The process-wide catalogue finds the fonts installed for the tests.
  EXPECT_TRUE(fonts::catalog()->files().contains("dejavusans"));
}

}  // namespace
