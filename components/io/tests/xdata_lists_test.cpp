// The viewport colour list and the small readers of extended-data texts.
#include <gtest/gtest.h>

#include "io/xdata_lists.hpp"

using quill_dxf::DxfTag;

TEST(XdataLists, ViewportColourListBothWays) {
  std::vector<std::pair<std::string, doc::Color>> overrides{{"WALLS", doc::Color::from_index(1)},
                                                            {"DOORS", doc::Color::from_rgb({10, 20, 30})},
                                                            {"", doc::Color::from_index(8)},
                                                            {"GRID", doc::Color::from_index(0)}};
  auto tags = io::dxf_write::vp_colour_list(overrides);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& t : tags) got.emplace_back(t.code, t.value.to_text());
  std::vector<std::pair<int, std::string>> want{{1000, "VPCOLORS"}, {1002, "{"},        {1000, "WALLS"},
                                                {1000, "Red"},      {1000, "DOORS"},    {1000, "10,20,30"},
                                                {1000, ""},         {1000, "Color 8"},  {1000, "GRID"},
                                                {1000, "Color 0"},  {1002, "}"}};
  EXPECT_EQ(got, want);
  // The items between the braces read back as the same pairs, but for index 0, which no colour text
  // names.
  auto items = quill_dxf::TagSpan(tags).subspan(2, tags.size() - 3);
  overrides.pop_back();
  EXPECT_EQ(io::xdata::vp_colours(items), overrides);
}

TEST(XdataLists, ColourPairsDropWhatTheyCannotRead) {
  EXPECT_FALSE(io::xdata::colour_pair("A", "no such colour"));
  std::vector<DxfTag> items{DxfTag::text(1000, "A"), DxfTag::text(1000, "Blue"), DxfTag::text(1000, "B"),
                            DxfTag::text(1000, "purple-ish"), DxfTag::text(1000, "C")};
  auto pairs = io::xdata::vp_colours(items);
  ASSERT_EQ(pairs.size(), 1u);  // B's colour is unreadable, C has no colour text
  EXPECT_EQ(pairs[0].first, "A");
  EXPECT_EQ(pairs[0].second, doc::Color::from_index(5));
}

TEST(XdataLists, IntegerTexts) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
  };
  for (Case c : {Case{"+42", 42}, Case{" -17 ", -17}, Case{"0", 0}, Case{"+", {}}, Case{"-", {}}, Case{"", {}},
                 Case{"12a", {}}, Case{"+-5", {}}, Case{"--5", {}}, Case{"1.5", {}},
                 Case{"9223372036854775807", INT64_MAX}, Case{"9223372036854775808", {}}})
    EXPECT_EQ(io::xdata::int_text(DxfTag::text(1000, c.text)), c.want) << c.text;
}

TEST(XdataLists, NameTextsAreJoinedFromCodesTwoAndThree) {
  std::vector<DxfTag> tags{DxfTag::text(2, "Long"), DxfTag::text(1, "skip"), DxfTag::text(3, " name"),
                           DxfTag::text(3, "!")};
  std::string text = ">";
  io::xdata::append_name_texts(tags, text);
  EXPECT_EQ(text, ">Long name!");
}
