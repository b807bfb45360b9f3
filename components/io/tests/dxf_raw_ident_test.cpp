#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw_ident.hpp"

using namespace io;
using io::test::tags_of;

TEST(DxfRawIdent, NormalizeHandle) {
  struct Case {
    std::string in;
    const char* want;
  };
  const Case cases[] = {
      {" 1a2b ", "1A2B"},
      {"0001F", "1F"},
      {"0", "0"},
      {"*model_space", "*MODEL_SPACE"},
      {std::string(14, '0') + "FFF", "FFF"},
      {" 1" + std::string(16, '0'), "1" "0000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf_raw::normalize_handle(c.in), c.want) << c.in;
}

TEST(DxfRawIdent, RecordInfo) {
  auto info = dxf_raw::record_info(tags_of("5|00aa;102|{ACAD_REACTORS;330|1f;102|};330|2A;102|{ACAD_XDICTIONARY;"
                                           "360|3B;330|4C;102|};5|FF;1001|X;1005|99"));
  EXPECT_EQ(info, (dxf_raw::RecordInfo{{"1F"}, "AA", "2A", "3B", true}));
  // A handle inside extended data is never the record's handle.
  EXPECT_EQ(dxf_raw::record_info(tags_of("1001|APP;5|10")).handle, std::nullopt);
  EXPECT_EQ(dxf_raw::record_info(tags_of("105|10")).handle, "10");
}

TEST(DxfRawIdent, DictionaryEntries) {
  auto e = dxf_raw::dictionary_entries(tags_of("350|5;3|A;3|B;350|10;3|C;360|0f;1001|X;3|D;350|1"));
  EXPECT_EQ(e, (std::vector<dxf_raw::DictionaryEntry>{{"B", "10"}, {"C", "F"}}));
  const std::vector<dxf_raw::DictionaryEntry> entries{{"X", "1"}, {"Y", "1"}};
  auto names = dxf_raw::entry_names_by_handle(entries);  // borrows the entries' texts
  EXPECT_EQ(names.at("1"), "X");
}

TEST(DxfRawIdent, Directory) {
  auto tables = tags_of("0|TABLE;2|LAYER;5|2;0|LAYER;5|10;2| Walls ;0|LAYER;2|NoHandle;0|ENDTAB;5|11");
  auto blocks = tags_of("0|BLOCK;5|20;2|*Model_Space;0|LINE;5|21;0|ENDBLK;5|22");
  auto objects = tags_of("0|DICTIONARY;5|C;3|ACAD_GROUP;350|D;3|Mine;350|E;0|DICTIONARY;5|D;3|g1;350|F;0|XRECORD;5|E");
  auto dir = dxf_raw::record_directory(quill_dxf::records(tables), quill_dxf::records(blocks),
                                       quill_dxf::records(objects));
  dxf_raw::RecordDirectory want{{"2", {"TABLE", "LAYER"}},    {"10", {"LAYER", "WALLS"}},
                                {"20", {"BLOCK", "*MODEL_SPACE"}}, {"22", {"ENDBLK", "*MODEL_SPACE"}},
                                {"C", {"NOD", ""}},           {"D", {"NOD", "ACAD_GROUP"}},
                                {"E", {"NOD", "MINE"}},       {"F", {"NOD/ACAD_GROUP", "G1"}}};
  EXPECT_EQ(dir, want);
  EXPECT_EQ(dxf_raw::directory_entry("0", {"A", "B"}), std::nullopt);
  EXPECT_EQ(dxf_raw::directory_entry("1f", {"A", "B"})->first, doc::Handle(0x1F));
}

TEST(DxfRawIdent, TypedTag) {
  using quill_dxf::DxfTag;
  struct Case {
    doc::RawTag in;
    DxfTag want;
  };
  const Case cases[] = {
      {{40, "1e400"}, DxfTag::text(40, "1e400")},
      {{40, " 2.5 "}, DxfTag::real(40, 2.5)},
      {{70, "-5"}, DxfTag::integer(70, -5)},
      {{70, "70000"}, DxfTag::integer(70, 70000)},
      {{70, ""}, DxfTag::text(70, "")},
      {{70, "+"}, DxfTag::text(70, "+")},
      {{70, "1.5"}, DxfTag::text(70, "1.5")},
      {{290, "7"}, DxfTag::flag(290, true)},
      {{290, "0"}, DxfTag::flag(290, false)},
      {{310, " 0aFF "}, DxfTag::binary(310, "0aFF")},
      {{330, " 1F"}, DxfTag::text(330, " 1F")},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf_raw::typed_tag(c.in), c.want) << c.in.code << " " << c.in.value;
  EXPECT_TRUE(dxf_raw::is_proxy_type(" acad_proxy_entity "));
  EXPECT_FALSE(dxf_raw::is_proxy_type("ACAD_PROXY"));
}
