// Saving to files: the replace-by-rename write, versions and encodings, and the DWG road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "quill_dxf/read.hpp"

namespace {

using quill_dxf::DwgVersion;

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("vellmore-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::size_t file_count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
  }
};

doc::Drawing small_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  d.model.insert(doc::Entity{doc::Handle(0x400), {}, doc::Line{{0, 0, 0}, {3, 4, 0}}});
  return d;
}

std::string header_text(const std::string& bytes, std::string_view var) {
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
  if (!tags) return {};
  for (std::size_t i = 0; i + 1 < tags->size(); ++i)
    if ((*tags)[i].code == 9 && (*tags)[i].value.to_text() == var) return (*tags)[i + 1].value.to_text();
  return {};
}

}  // namespace

TEST(DxfSave, WritesEachVersionAsAskedInBothEncodings) {
  TempDir dir;
  doc::Drawing d = small_drawing();
  for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                       DwgVersion::AC1027, DwgVersion::AC1032})
    for (bool binary : {false, true}) {
      std::filesystem::path p = dir.path / (std::string(v.name()) + (binary ? "b" : "a") + ".dxf");
      auto saved = io::save_dxf(d, p, {v, binary});
      ASSERT_TRUE(saved) << saved.error().message;
      EXPECT_EQ(saved->version, v);
      std::string bytes = io::test::read_file(p);
      EXPECT_EQ(saved->bytes, bytes.size());
      EXPECT_EQ(bytes.starts_with(quill_dxf::kBinarySentinel), binary);
      EXPECT_EQ(header_text(bytes, "$ACADVER"), v.name());
      auto back = io::dxf_read::read_document(bytes);
      ASSERT_TRUE(back) << v.name();
      EXPECT_EQ(back->model.size(), 1u);
    }
  EXPECT_EQ(dir.file_count(), 12u);  // no temporary file is left behind
}

TEST(DxfSave, PlainSaveKeepsTheDrawingsVersion) {
  doc::Drawing d = small_drawing();
  struct Case {
    const char* acadver;
    DwgVersion want;
  };
  for (Case c : {Case{"AC1018", DwgVersion::AC1018}, Case{"AC1024", DwgVersion::AC1024},
                 Case{"AC1009", DwgVersion::AC1015}, Case{"", DwgVersion::AC1032}}) {
    d.header.set("ACADVER", doc::HeaderValue(c.acadver));
    EXPECT_EQ(io::drawing_version(d), c.want) << c.acadver;
  }
}

TEST(DxfSave, FailedSaveLeavesTheTargetAsItWas) {
  TempDir dir;
  std::filesystem::path target = dir.path / "plan.dxf";
  {
    std::ofstream(target) << "old content";
  }
  // The target's folder cannot take the temporary file: nothing is written, the old file stays.
  std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  bool writable = static_cast<bool>(std::ofstream(dir.path / "probe"));
  auto saved = io::save_dxf(small_drawing(), target);
  std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
  if (writable) GTEST_SKIP() << "running with rights that ignore folder permissions";
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find(dir.path.string()), std::string::npos) << saved.error().message;
  EXPECT_EQ(io::test::read_file(target), "old content");
  EXPECT_EQ(dir.file_count(), 1u);
}

TEST(DxfSave, ReplacingFailsWithoutLeavingATemporaryFile) {
  TempDir dir;
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(dir.path / "plan.dxf");
  auto r = io::write_file_replacing(dir.path / "plan.dxf", "bytes");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("cannot replace"), std::string::npos) << r.error().message;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "plan.dxf"));
  EXPECT_EQ(dir.file_count(), 1u);
  auto missing = io::write_file_replacing(dir.path / "no-such-folder" / "plan.dxf", "bytes");
  EXPECT_FALSE(missing);
}

TEST(DxfSave, SavingAsDwgAnswersAnErrorUntilTheConverterExists) {
  auto r = io::save_dwg(small_drawing(), DwgVersion::AC1018);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("DWG"), std::string::npos);
  // The text handed to the converter is AC1015 DXF whatever the target.
  std::string text = io::dxf_write::write_for_dwg(small_drawing(), DwgVersion::AC1032);
  EXPECT_EQ(header_text(text, "$ACADVER"), "AC1015");
  EXPECT_EQ(header_text(io::dxf_write::write_text_ac1015(small_drawing()), "$ACADVER"), "AC1015");
}
