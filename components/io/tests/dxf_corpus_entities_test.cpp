// Real drawings of the corpus through the tag reader and the entity reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxf_test_util.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;

TEST(DxfCorpus, EveryTextDrawingReads) {
  std::filesystem::path dir = std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  std::size_t files = 0, entities = 0, unknown = 0;
  std::vector<std::string> failed;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".dxf" || e.file_size() > 4'000'000) continue;
    std::string bytes = io::test::read_file(e.path());
    if (bytes.starts_with(quill_dxf::kBinarySentinel)) continue;
    auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
    std::string name = e.path().filename().string();
    // A record cut out of a drawing, starting at its type name: refused on its first line.
    if (name == "mleader-yellow.dxf") {
      ASSERT_FALSE(tags) << name;
      EXPECT_EQ(tags.error().kind, quill_dxf::DxfReadError::Kind::BadGroupCode);
      continue;
    }
    if (!tags) {
      failed.push_back(name + ": " + tags.error().message());
      continue;
    }
    ++files;
    io::test::FakeHandles handles;
    dxf_read::DxfReadState state;
    std::uint64_t skipped = 0, cells = dxf_read::kTableCellBudget;
    for (const auto& s : quill_dxf::sections(*tags)) {
      if (s.name != "ENTITIES") continue;
      for (const auto& r : dxf_read::read_entities(quill_dxf::records(s.tags), handles, state, skipped, cells)) {
        ++entities;
        unknown += std::holds_alternative<doc::Unknown>(r.entity.kind);
      }
    }
  }
  for (const auto& f : failed) ADD_FAILURE() << f;
  EXPECT_GT(files, 100u);
  EXPECT_GT(entities, 1000u);
  EXPECT_LT(unknown, entities);
}

TEST(DxfCorpus, CircleOfSegments) {
  std::string bytes = io::test::read_file(std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf" / "circle10.dxf");
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::kDefaultTagLimit);
  ASSERT_TRUE(tags);
  io::test::FakeHandles handles;
  dxf_read::DxfReadState state;
  std::uint64_t skipped = 0, cells = dxf_read::kTableCellBudget;
  std::vector<dxf_read::ReadEntity> read;
  for (const auto& s : quill_dxf::sections(*tags))
    if (s.name == "ENTITIES") read = dxf_read::read_entities(quill_dxf::records(s.tags), handles, state, skipped, cells);
  ASSERT_EQ(read.size(), 1u);
  const auto* pl = std::get_if<doc::LwPolyline>(&read[0].entity.kind);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->vertices.size(), 33u);
  EXPECT_TRUE(pl->closed);
  EXPECT_EQ(read[0].entity.common.layer, "OpenJsCad");
  for (const auto& v : pl->vertices) EXPECT_NEAR(v.p.length(), 10.0, 1e-9);
}
