// Caret escapes and entities handed out as group codes.
#include <gtest/gtest.h>

#include "io/dxf_carets.hpp"

TEST(DxfCarets, DecodesTheThreeEscapes) {
  struct Case {
    const char* in;
    bool line_feeds;
    const char* out;
  };
  for (Case c : {Case{"plain", false, "plain"}, Case{"^^I", false, "^\t"}, Case{"^i", false, "^i"},
                 Case{"end^", false, "end^"}, Case{"a^Jb", true, "a\nb"}, Case{"a^Jb", false, "a^Jb"},
                 Case{"^ ^ ", false, "^^"}})
    EXPECT_EQ(io::dxf_read::decode_carets(c.in, c.line_feeds), c.out) << c.in;
}

TEST(DxfCarets, TextValuesOfTextRecordsOnly) {
  auto upper = [](std::string_view t) { return std::string(t) + "!"; };
  quill_dxf::DxfTags tags{quill_dxf::DxfTag::text(1, "a"), quill_dxf::DxfTag::text(3, "p"),
                          quill_dxf::DxfTag::text(101, "Embedded Object"), quill_dxf::DxfTag::text(1, "b")};
  auto attdef = tags;
  io::dxf_read::map_text_values("attdef", attdef, upper);
  EXPECT_EQ(attdef[0].value.to_text(), "a!");
  EXPECT_EQ(attdef[1].value.to_text(), "p!");
  EXPECT_EQ(attdef[3].value.to_text(), "b");
  auto attrib = tags;
  io::dxf_read::map_text_values("ATTRIB", attrib, upper);
  EXPECT_EQ(attrib[1].value.to_text(), "p");
  auto mtext = tags;
  io::dxf_read::map_text_values("MTEXT", mtext, upper);
  EXPECT_EQ(mtext, tags);
}

TEST(DxfCarets, EntityListOfATextInPaperSpace) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Text t;
  t.value = "a^Ib^ c^Jd";
  doc::Entity e{doc::Handle(0x90), {}, t};
  d.layouts.front().entities.insert(e);
  auto list = io::dxf_write::entity_list(d, e);
  EXPECT_EQ(list.type, "TEXT");
  bool paper = false;
  std::string value;
  for (const auto& tag : list.tags) {
    paper = paper || (tag.code == 67 && tag.value.as_int() == 1);
    if (tag.code == 1) value = tag.value.to_text();
    EXPECT_NE(tag.code, 0);
  }
  EXPECT_TRUE(paper);
  EXPECT_EQ(value, "a\tb^c^Jd");  // a caret before a blank is one caret; no line feeds here
  // Kept entities come out as the record a save writes.
  doc::Entity kept{doc::Handle(0x91), {}, doc::Unknown{"HATCH", {{100, "AcDbEntity"}, {8, "0"}, {2, "SOLID"}}}};
  d.model.insert(kept);
  auto hatch = io::dxf_write::entity_list(d, kept);
  EXPECT_EQ(hatch.type, "HATCH");
  EXPECT_FALSE(hatch.tags.empty());
}
