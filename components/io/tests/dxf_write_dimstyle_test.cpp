// DIMSTYLE records by file version: variables an older version has no field for travel in the
// program's DIMVARS list and come back when the file is read.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace {

using quill_dxf::DwgVersion;

// The tags of the DIMSTYLE record named `name`, after its type.
std::vector<std::pair<int, std::string>> dimstyle_record(const std::string& bytes, const std::string& name) {
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::tag_limit());
  if (!tags) return {};
  std::vector<std::pair<int, std::string>> rec;
  bool in = false;
  for (const auto& t : *tags) {
    if (t.code == 0) {
      if (in && std::find(rec.begin(), rec.end(), std::pair<int, std::string>{2, name}) != rec.end()) return rec;
      rec.clear();
      in = t.value.to_text() == "DIMSTYLE";
      continue;
    }
    if (in) rec.emplace_back(t.code, t.value.to_text());
  }
  return {};
}

bool has(const std::vector<std::pair<int, std::string>>& rec, int code) {
  return std::any_of(rec.begin(), rec.end(), [&](const auto& p) { return p.first == code; });
}

}  // namespace

TEST(DxfWriteDimstyle, GatedVariablesByVersion) {
  doc::Drawing d = doc::Drawing::new_();
  doc::DimStyle s = doc::DimStyle::standard();
  s.name = "Site";
  s.fixed_ext = true;
  s.fixed_ext_length = 2.5;
  s.text_fill = 1;
  s.arrow_block1 = "_DOT";
  d.dim_styles.push_back(s);
  struct Case {
    DwgVersion version;
    bool fields_in_record;  // 49 and 290
    bool fill_in_record;    // 69
  };
  for (Case c : {Case{DwgVersion::AC1015, false, false}, Case{DwgVersion::AC1018, true, false},
                 Case{DwgVersion::AC1032, true, true}}) {
    for (bool binary : {false, true}) {
      std::string bytes = io::dxf_bytes(d, c.version, binary);
      auto back = io::dxf_read::read_document(bytes);
      ASSERT_TRUE(back) << back.error().to_string();
      const doc::DimStyle* read = back->dim_style("Site");
      ASSERT_TRUE(read);
      EXPECT_TRUE(read->fixed_ext) << c.version.name();
      EXPECT_DOUBLE_EQ(read->fixed_ext_length, 2.5);
      EXPECT_EQ(read->text_fill, 1) << c.version.name();
      if (binary) continue;
      auto rec = dimstyle_record(bytes, "Site");
      ASSERT_FALSE(rec.empty());
      EXPECT_EQ(has(rec, 49), c.fields_in_record);
      EXPECT_EQ(has(rec, 290), c.fields_in_record);
      EXPECT_EQ(has(rec, 69), c.fill_in_record);
      EXPECT_TRUE(has(rec, 173));
      bool dimvars = std::find(rec.begin(), rec.end(), std::pair<int, std::string>{1000, "DIMVARS"}) != rec.end();
      EXPECT_EQ(dimvars, !c.fill_in_record);
    }
  }
}

TEST(DxfWriteDimstyle, StandardStyleAsOldVersionHasNoGatedField) {
  doc::Drawing d = doc::Drawing::new_();
  auto rec = dimstyle_record(io::dxf_bytes(d, DwgVersion::AC1015, false), "Standard");
  ASSERT_FALSE(rec.empty());
  // 70 is also the record's flags, so the fill colour's code is left out here.
  for (int code : {49, 50, 69, 90, 290, 345, 346, 347, 1000}) EXPECT_FALSE(has(rec, code)) << code;
}
