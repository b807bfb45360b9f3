#include "io/xdata.hpp"

#include <gtest/gtest.h>

#include "io/dxf_values.hpp"

namespace {

using quill_dxf::DxfTag;

std::vector<std::string> texts(io::Tags t) {
  std::vector<std::string> out;
  for (const auto& tag : t) out.push_back(std::to_string(tag.code) + "=" + tag.value.to_text());
  return out;
}

TEST(AppGroup, FindsFirstGroupIgnoringCase) {
  std::vector<DxfTag> t{DxfTag::text(8, "0"),          DxfTag::text(1001, "ACAD_X"), DxfTag::text(1000, "no"),
                        DxfTag::text(1001, "vellmore"), DxfTag::text(1000, "x"),      DxfTag::text(1001, "B"),
                        DxfTag::text(1000, "y"),        DxfTag::text(1001, "VELLMORE"), DxfTag::text(1000, "late")};
  EXPECT_EQ(texts(io::xdata::app_group(t, "VELLMORE")), std::vector<std::string>{"1000=x"});
  EXPECT_EQ(texts(io::xdata::app_group(t, "B")), (std::vector<std::string>{"1000=y"}));
  EXPECT_TRUE(io::xdata::app_group(t, "ACAD").empty());
}

TEST(NamedList, BracesNestingAndOpenEnd) {
  std::vector<DxfTag> g{DxfTag::text(1000, " dimvars "), DxfTag::text(1002, "{"), DxfTag::integer(1070, 40),
                        DxfTag::text(1002, "{"),         DxfTag::text(1000, "in"), DxfTag::text(1002, "}"),
                        DxfTag::real(1040, 2.5),         DxfTag::text(1002, "}"), DxfTag::text(1000, "after")};
  EXPECT_EQ(texts(io::xdata::named_list(g, "DIMVARS")).size(), 5u);
  std::vector<DxfTag> open{DxfTag::text(1000, "L"), DxfTag::text(1002, "{"), DxfTag::text(1000, "a")};
  EXPECT_EQ(texts(io::xdata::named_list(open, "l")), std::vector<std::string>{"1000=a"});
  // The first matching string decides even when it has no brace.
  std::vector<DxfTag> nobrace{DxfTag::text(1000, "L"), DxfTag::text(1000, "L"), DxfTag::text(1002, "{"),
                              DxfTag::text(1000, "a")};
  EXPECT_TRUE(io::xdata::named_list(nobrace, "L").empty());
}

TEST(Owners, EntityAndObjectWalks) {
  using io::dxf_read::entity_owner;
  using io::dxf_read::object_owner;
  std::vector<DxfTag> reactors{DxfTag::text(102, "{ACAD_REACTORS"), DxfTag::text(330, "1F"), DxfTag::text(102, "}"),
                               DxfTag::text(330, "2A")};
  EXPECT_EQ(entity_owner(reactors), std::optional<std::string>("2A"));
  std::vector<DxfTag> late{DxfTag::text(8, "0"), DxfTag::text(1001, "APP"), DxfTag::text(330, "2A")};
  EXPECT_EQ(entity_owner(late), std::nullopt);
  std::vector<DxfTag> obj{DxfTag::text(5, "A0"), DxfTag::text(330, "1f"), DxfTag::text(100, "AcDbDictionary")};
  EXPECT_EQ(object_owner(obj), std::optional<std::string>("1F"));
  std::vector<DxfTag> after{DxfTag::text(5, "A0"), DxfTag::text(100, "AcDbDictionary"), DxfTag::text(330, "1f")};
  EXPECT_EQ(object_owner(after), std::nullopt);
}

TEST(RealsByCodes, TextIntegerMissingAndNonFinite) {
  std::vector<DxfTag> t{DxfTag::text(10, "1.5"), DxfTag::integer(20, 2), DxfTag::text(40, "nan"),
                        DxfTag::text(41, "inf"), DxfTag::real(42, 3.0), DxfTag::real(42, 4.0)};
  const std::int32_t codes[] = {10, 20, 30, 40, 41, 42};
  EXPECT_EQ(io::reals_by_codes(t, codes), (std::vector<double>{1.5, 2, 0, 0, 0, 3}));
}

}  // namespace

#include "io/dxf_write_values.hpp"

namespace {

TEST(WriterHelpers, PushPointAndStyleHandles) {
  std::vector<quill_dxf::DxfTag> t;
  io::dxf_write::push_point(t, 11, 1, 2, 3);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], quill_dxf::DxfTag::real(11, 1));
  EXPECT_EQ(t[1], quill_dxf::DxfTag::real(21, 2));
  EXPECT_EQ(t[2], quill_dxf::DxfTag::real(31, 3));
  std::vector<io::dxf_write::StyleRecord> styles{{"Notes", "2A"}, {"standard", "11"}};
  EXPECT_EQ(io::dxf_write::style_handle_or_standard(styles, "  notes "), "2A");
  EXPECT_EQ(io::dxf_write::style_handle_or_standard(styles, "other"), "11");
  EXPECT_EQ(io::dxf_write::style_handle_or_standard({{"Notes", "2A"}}, "other"), "0");
}

}  // namespace

namespace {

TEST(TextInt, WholeDecimalNumbersOnly) {
  using quill_dxf::DxfValue;
  EXPECT_EQ(io::text_int(DxfValue::text(" -42 ")), std::optional<std::int64_t>(-42));
  EXPECT_EQ(io::text_int(DxfValue::text("+7")), std::optional<std::int64_t>(7));
  EXPECT_EQ(io::text_int(DxfValue::integer(5)), std::optional<std::int64_t>(5));
  EXPECT_FALSE(io::text_int(DxfValue::text("1.5")));
  EXPECT_FALSE(io::text_int(DxfValue::text("")));
  EXPECT_FALSE(io::text_int(DxfValue::text("99999999999999999999")));
}

}  // namespace
