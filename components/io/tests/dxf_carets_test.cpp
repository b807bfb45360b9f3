// Caret escapes and entities handed out as group codes.
#include <gtest/gtest.h>

#include "io/dxf_carets.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/dxf_write_text.hpp"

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
  t.value = "a\tb^c^Jd";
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
  EXPECT_EQ(value, "a\tb^c^Jd");  // the text as the drawing holds it
  // Kept entities come out as the record a save writes.
  doc::Entity kept{doc::Handle(0x91), {}, doc::Unknown{"HATCH", {{100, "AcDbEntity"}, {8, "0"}, {2, "SOLID"}}}};
  d.model.insert(kept);
  auto hatch = io::dxf_write::entity_list(d, kept);
  EXPECT_EQ(hatch.type, "HATCH");
  EXPECT_FALSE(hatch.tags.empty());
}

TEST(DxfCarets, EscapesTheCaretBeforeTheTab) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"plain", "plain"}, Case{"a^b\tb", "a^ b^Ib"}, Case{"^I", "^ I"}, Case{"x\ny", "x^Jy"},
                 Case{"", ""}})
    EXPECT_EQ(io::dxf_write::caret_escaped(c.in), c.out) << c.in;
}

// Texts holding carets and tabs come back as they were: the writer escapes, the reader decodes.
TEST(DxfCarets, TextAndPromptSurviveASave) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Text t;
  t.value = "50^2\t^Ix";
  doc::Attrib def;
  def.tag = "AREA";
  def.prompt = "Area ^ m^2?";
  def.text = t;
  d.model.insert(doc::Entity{doc::Handle(0x90), {}, t});
  d.model.insert(doc::Entity{doc::Handle(0x91), {}, def});
  for (bool binary : {false, true}) {
    std::string bytes = io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary);
    if (!binary) {
      EXPECT_NE(bytes.find("50^ 2^I^ Ix"), std::string::npos);
    }
    auto back = io::dxf_read::read_document(bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    auto text = back->model.get(doc::Handle(0x90));
    auto attdef = back->model.get(doc::Handle(0x91));
    ASSERT_TRUE(text && attdef);
    EXPECT_EQ(doc::kind_as<doc::Text>(*text)->value, t.value) << binary;
    EXPECT_EQ(doc::kind_as<doc::Attrib>(*attdef)->prompt, def.prompt) << binary;
    EXPECT_EQ(doc::kind_as<doc::Attrib>(*attdef)->text.value, t.value) << binary;
  }
}
