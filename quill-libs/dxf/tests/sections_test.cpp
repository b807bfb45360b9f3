#include <gtest/gtest.h>

#include <algorithm>

#include "quill_dxf/sections.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;

namespace {
DxfTag T(std::int32_t c, const char* s) { return DxfTag::text(c, s); }
}  // namespace

TEST(Sections, CutsAtSectionAndEndsec) {
  const DxfTags tags{T(0, "SECTION"), T(2, "HEADER"),   T(9, "$ACADVER"), T(1, "AC1032"),
                     T(0, "ENDSEC"),  T(0, "SECTION"),  T(2, "ENTITIES"), T(0, "LINE"),
                     T(8, "0"),       DxfTag::real(10, 1.0), T(0, "ENDSEC"), T(0, "EOF")};
  auto s = sections(tags);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "HEADER");
  EXPECT_EQ(s[0].tags.size(), 2u);
  EXPECT_EQ(s[1].name, "ENTITIES");
  EXPECT_EQ(s[1].tags.size(), 3u);
  EXPECT_EQ(s[1].tags[0], T(0, "LINE"));
}

TEST(Sections, MarkersAndNames) {
  // Trailing blanks are allowed on the marker; leading blanks and other letter cases are not.
  // Sections view the list they cut, so each list is kept alive while its sections are looked at.
  const DxfTags markers{T(0, "SECTION  "), T(2, "A"), T(0, "ENDSEC"), T(0, " SECTION"), T(2, "B"),
                        T(0, "section"),   T(2, "C"), T(0, "ENDSEC")};
  auto s = sections(markers);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, "A");

  // A non-name tag after SECTION leaves the name empty and is skipped all the same.
  const DxfTags unnamed{T(0, "SECTION"), T(999, "note"), T(9, "$X"), T(0, "ENDSEC")};
  s = sections(unnamed);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, "");
  ASSERT_EQ(s[0].tags.size(), 1u);
  EXPECT_EQ(s[0].tags[0], T(9, "$X"));

  // Without ENDSEC the section ends at EOF, or at the end of the list; a nested SECTION is content.
  const DxfTags unended{T(0, "SECTION"), T(2, "A"), T(0, "SECTION"), T(0, "EOF"), T(0, "SECTION"), T(2, "B")};
  s = sections(unended);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].tags.size(), 1u);
  EXPECT_EQ(s[1].name, "B");
  EXPECT_TRUE(s[1].tags.empty());
  const DxfTags lone{T(0, "SECTION")};
  EXPECT_TRUE(sections(lone).at(0).tags.empty());
}

// Long lists are searched for markers in stretches at once; markers on either side of a stretch's
// edge must cut the list as anywhere else.
TEST(Sections, LongListsCutAsShortOnes) {
  constexpr std::size_t kStretch = std::size_t{1} << 18;
  DxfTags tags(3 * kStretch + 10, DxfTag::real(10, 1.0));
  auto put = [&](std::size_t at, const char* marker, const char* name) {
    tags[at] = T(0, marker);
    if (name) tags[at + 1] = T(2, name);
  };
  put(0, "SECTION", "A");
  put(kStretch - 1, "ENDSEC", nullptr);  // last tag of the first stretch
  put(kStretch, "SECTION", "B");         // first tag of the second
  put(kStretch + 5, "SECTION", nullptr); // nested: content
  put(2 * kStretch, "ENDSEC", nullptr);
  put(2 * kStretch + 1, "SECTION", "C");
  put(3 * kStretch + 8, "EOF", nullptr);
  auto s = sections(tags);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].name, "A");
  EXPECT_EQ(s[0].tags.size(), kStretch - 3);
  EXPECT_EQ(s[1].name, "B");
  EXPECT_EQ(s[1].tags.size(), kStretch - 2);
  EXPECT_EQ(s[2].name, "C");
  EXPECT_EQ(s[2].tags.data(), tags.data() + 2 * kStretch + 3);
  EXPECT_EQ(s[2].tags.size(), kStretch + 5);
}

// Long lists are cut into records side by side: the same records as one walk in order would give.
TEST(Records, LongListsCutAsShortOnes) {
  DxfTags tags;
  tags.push_back(T(8, "before the first record"));
  for (int i = 0; tags.size() < 700'000; ++i) {
    tags.push_back(i % 3 ? T(0, "LINE") : DxfTag::integer(0, i));  // a number reads as its text
    for (int k = 0; k < i % 5; ++k) tags.push_back(DxfTag::real(10, k));
  }
  auto r = records(tags);
  std::size_t at = 1;
  for (std::size_t k = 0; k < r.size(); ++k) {
    ASSERT_EQ(r[k].tags.data(), tags.data() + at + 1) << k;
    EXPECT_EQ(r[k].kind, tags[at].value.to_text());
    EXPECT_TRUE(std::ranges::none_of(r[k].tags, [](const DxfTag& t) { return t.code == 0; })) << k;
    at += 1 + r[k].tags.size();
  }
  EXPECT_EQ(at, tags.size());
}

TEST(Records, CutAtCodeZero) {
  const DxfTags tags{T(8, "X"), T(0, "LINE"), T(8, "0"), DxfTag::real(10, 1.0), T(0, "CIRCLE")};
  auto r = records(tags);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, "LINE");
  EXPECT_EQ(r[0].tags.size(), 2u);
  EXPECT_EQ(r[1].kind, "CIRCLE");
  EXPECT_TRUE(r[1].tags.empty());
  const DxfTags loose{T(8, "X")}, numbered{DxfTag::integer(0, 5)};
  EXPECT_TRUE(records(loose).empty());
  EXPECT_EQ(records(numbered).at(0).kind, "5");
}
