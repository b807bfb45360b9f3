// The ARRAY list written from a block's array settings and read back in full through a save.
#include <gtest/gtest.h>

#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/payload_array.hpp"

namespace {

doc::ArrayParams rect(std::string source, std::uint32_t cols, std::uint32_t rows) {
  return doc::ArrayParams{std::move(source), doc::RectArray{cols, rows, 1200.0, 900.0, 0.0, 0.0}, 1, 0.0, {}};
}

std::vector<std::string> pieces(const std::vector<quill_dxf::DxfTag>& tags) {
  std::vector<std::string> out;
  for (std::size_t i = 2; i + 1 < tags.size(); ++i) out.push_back(tags[i].value.to_text());
  return out;
}

doc::Drawing with_array_block(const doc::ArrayParams& p, std::size_t inserts) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Block door = doc::Block::new_("DOOR");
  door.entities.insert(doc::Entity{doc::Handle(0x300), {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["DOOR"] = std::make_shared<doc::Block>(std::move(door));
  doc::Block arr = doc::Block::new_("*U1");
  arr.anonymous = true;
  for (std::size_t i = 0; i < inserts; ++i) {
    doc::Insert ins;
    ins.block = "DOOR";
    ins.insert = {1200.0 * static_cast<double>(i), 0, 0};
    arr.entities.insert(doc::Entity{doc::Handle(0x400 + i), {}, ins});
  }
  arr.array = p;
  d.blocks["*U1"] = std::make_shared<doc::Block>(std::move(arr));
  return d;
}

}  // namespace

TEST(ArrayPayloadWrite, JsonAndPieces) {
  EXPECT_EQ(io::payload::array_params_to_json(rect("DOOR", 3, 2)),
            R"({"source":"DOOR","kind":{"type":"rect","cols":3,"rows":2,"colSpacing":1200.0,"rowSpacing":900.0,)"
            R"("axisAngle":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":0.0})");
  // The piece weights: 1 below U+0080, 7 up to U+FFFF, 14 above; at most 240 per piece. The text starts
  // with the 11 bytes {"source":" and then the name.
  auto split = [&](std::string name) { return pieces(io::payload::write_array_list(rect(std::move(name), 3, 2))); };
  std::size_t rest = io::payload::array_params_to_json(rect("", 3, 2)).size() - 11;
  auto one = split(std::string(240 - 11 - rest, 'a'));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 240u);
  auto two = split(std::string(241 - 11 - rest, 'a'));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].size(), 1u);
  auto accented = split(std::string(223, 'a') + "\xC3\xA9");  // 234 + 7 > 240
  ASSERT_GE(accented.size(), 2u);
  EXPECT_EQ(accented[0].size(), 234u);
  EXPECT_TRUE(accented[1].starts_with("\xC3\xA9"));
  auto wide = split(std::string(227, 'a') + "\xF0\x9F\x98\x80");  // 238 + 14 > 240
  EXPECT_EQ(wide[0].size(), 238u);
  // A backslash in a name is stored as \u005c.
  auto slash = pieces(io::payload::write_array_list(rect("A\\B", 1, 1)));
  EXPECT_NE(slash[0].find("A\\u005cB"), std::string::npos);
}

TEST(ArrayPayloadWrite, ArraysSurviveASaveWholeOrAreRefusedWithANote) {
  doc::ArrayParams small = rect("DOOR", 3, 1);
  doc::ArrayParams big = rect("DOOR", 3, 1);
  // A payload needing far more than 4096 pieces still comes back whole.
  for (std::uint32_t i = 0; i < 30'000; ++i) big.replaced.push_back({i % 3 == 0 ? 5u : 7u, i, 0, "OTHER BLOCK NAME"});
  for (const doc::ArrayParams& p : {small, big}) {
    doc::Drawing d = with_array_block(p, 3);
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false));
    ASSERT_TRUE(back);
    auto it = back->blocks.find("*U1");
    ASSERT_NE(it, back->blocks.end());
    ASSERT_TRUE(it->second->array);
    EXPECT_EQ(it->second->array->replaced.size(), p.replaced.size());
    EXPECT_TRUE(back->notes.empty());
  }
  // Settings that do not fit the block's contents leave a plain block, and the read says so.
  doc::Drawing d = with_array_block(small, 2);
  auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, false));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->blocks.at("*U1")->array);
  ASSERT_EQ(back->notes.size(), 1u);
  EXPECT_NE(back->notes[0].find("*U1"), std::string::npos);
}
