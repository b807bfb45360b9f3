#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "doc/ole_frame.hpp"
#include "doc/text_util.hpp"

using namespace doc;
using geom::Affine2;

namespace {
using Corners = std::array<double, 8>;  // UL x,y  UR x,y  LR x,y  LL x,y

std::vector<std::uint8_t> header_bytes(const Corners& c, std::size_t total = 98) {
  std::vector<std::uint8_t> b(total, 0xAB);
  const std::size_t slots[8] = {2, 10, 26, 34, 50, 58, 74, 82};
  for (int k = 0; k < 8; ++k) {
    auto bits = std::bit_cast<std::uint64_t>(c[static_cast<std::size_t>(k)]);
    for (int i = 0; i < 8; ++i, bits >>= 8) b[slots[k] + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits);
  }
  return b;
}

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = from; i < to; ++i) {
    const std::uint8_t b = bytes[i];
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

Corners read_header(const std::vector<RawTag>& tags) {
  std::string all;
  for (const auto& t : tags) {
    if (t.code == 310) all += std::string(trim(t.value));
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < all.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(all.substr(i, 2), nullptr, 16)));
  Corners c{};
  const std::size_t slots[8] = {2, 10, 26, 34, 50, 58, 74, 82};
  for (int k = 0; k < 8; ++k) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes.at(slots[k] + static_cast<std::size_t>(i));
    c[static_cast<std::size_t>(k)] = std::bit_cast<double>(bits);
  }
  return c;
}

// A 20 x 10 frame from (0, 10) to (20, 0), its binary header split over two tags.
std::vector<RawTag> frame(bool lower = false, Corners stored = {0, 10, 20, 10, 20, 0, 0, 0}) {
  auto b = header_bytes(stored, 120);
  return {{102, "{ACAD_REACTORS"}, {10, "99"}, {102, "}"}, {10, "0"},  {20, "10"}, {11, "20"},
          {21, "0"},           {310, " " + hex(b, 0, 40, lower) + " "}, {310, hex(b, 40, 120, lower)}};
}

std::array<std::string, 4> corner_tags(const std::vector<RawTag>& t) {
  return {t[3].value, t[4].value, t[5].value, t[6].value};
}

Affine2 rotate(double a) { return {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0}; }
}  // namespace

TEST(OleFrame, CornersSkipGroupsAndNeedAllFour) {
  auto c = extents::ole_frame_corners(frame());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->x10, 0);
  EXPECT_EQ(c->y20, 10);
  EXPECT_EQ(c->positions[0], 3u);
  EXPECT_FALSE(extents::ole_frame_corners({{10, "1"}, {20, "2"}, {11, "3"}}));
  EXPECT_FALSE(extents::ole_frame_corners({{10, "1"}, {20, "x"}, {11, "3"}, {21, "4"}}));
  EXPECT_FALSE(extents::ole_frame_corners({{102, "{G"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}));
}

TEST(OleFrame, CornerTagsAndBinaryHeaderFollowTheTransform) {
  const double a30 = std::numbers::pi / 6;
  struct Case {
    const char* what;
    Affine2 m;
    double ulx, uly, lrx, lry;
  };
  const double cx30 = 10 * std::cos(a30) - 5 * std::sin(a30), cy30 = 10 * std::sin(a30) + 5 * std::cos(a30);
  const double cx60 = 10 * std::cos(2 * a30) - 5 * std::sin(2 * a30), cy60 = 10 * std::sin(2 * a30) + 5 * std::cos(2 * a30);
  const Case cases[] = {
      {"move", {1, 0, 0, 1, 5, 5}, 5, 15, 25, 5},
      {"scale", {2, 0, 0, 2, 0, 0}, 0, 20, 40, 0},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, -10, 20, 0, 0},
      {"30 degrees keeps its size", rotate(a30), cx30 - 10, cy30 + 5, cx30 + 10, cy30 - 5},
      {"60 degrees swaps width and height", rotate(2 * a30), cx60 - 5, cy60 + 10, cx60 + 5, cy60 - 10},
  };
  for (const auto& c : cases) {
    auto tags = frame();
    ole_frame::transform(tags, c.m);
    auto got = extents::ole_frame_corners(tags);
    ASSERT_TRUE(got) << c.what;
    EXPECT_NEAR(got->x10, c.ulx, 1e-9) << c.what;
    EXPECT_NEAR(got->y20, c.uly, 1e-9) << c.what;
    EXPECT_NEAR(got->x11, c.lrx, 1e-9) << c.what;
    EXPECT_NEAR(got->y21, c.lry, 1e-9) << c.what;
    const Corners want{got->x10, got->y20, got->x11, got->y20, got->x11, got->y21, got->x10, got->y21};
    EXPECT_EQ(read_header(tags), want) << c.what;
    EXPECT_EQ(tags[1].value, "99") << c.what;  // inside the reactor group
  }
  auto moved = frame();
  ole_frame::transform(moved, {1, 0, 0, 1, 5, 5});
  EXPECT_EQ(corner_tags(moved), (std::array<std::string, 4>{"5", "15", "25", "5"}));
  EXPECT_EQ(moved[7].value.front(), ' ');  // blanks around the digits are kept
}

TEST(OleFrame, BinaryHeaderLeftAloneWhenItDoesNotMatchOrIsMalformed) {
  const Affine2 move{1, 0, 0, 1, 5, 5};
  auto mismatched = frame(false, {0, 10, 20, 10, 20, 0, 0, 0.001});
  const auto before = mismatched;
  ole_frame::transform(mismatched, move);
  EXPECT_EQ(corner_tags(mismatched), (std::array<std::string, 4>{"5", "15", "25", "5"}));
  EXPECT_EQ(mismatched[7], before[7]);
  EXPECT_EQ(mismatched[8], before[8]);

  auto odd = frame();
  odd[8].value += "A";
  const auto odd_before = odd;
  ole_frame::transform(odd, move);
  EXPECT_EQ(odd[7], odd_before[7]);
  EXPECT_EQ(corner_tags(odd)[0], "5");

  auto short_data = frame();
  short_data[8].value.resize(20);
  const auto short_before = short_data;
  ole_frame::transform(short_data, move);
  EXPECT_EQ(short_data[7], short_before[7]);

  std::vector<RawTag> no_corners{{10, "0"}, {20, "0"}};
  ole_frame::transform(no_corners, move);
  EXPECT_EQ(no_corners[0].value, "0");
  auto infinite = frame();
  ole_frame::transform(infinite, {1e308, 0, 0, 1e308, 0, 0});
  EXPECT_EQ(corner_tags(infinite), corner_tags(frame()));
}

TEST(OleFrame, HexLetterCaseFollowsTheOldText) {
  // The first data tag in lower case, the second in upper case: each keeps its own.
  auto mixed = frame(true);
  mixed[8].value = ascii_upper(mixed[8].value);
  ole_frame::transform(mixed, {1, 0, 0, 1, 0.1, 0.1});
  for (char ch : mixed[7].value) EXPECT_FALSE(ch >= 'A' && ch <= 'F');
  for (char ch : mixed[8].value) EXPECT_FALSE(ch >= 'a' && ch <= 'f');
  EXPECT_EQ(read_header(mixed)[0], 0.1);
  EXPECT_EQ(read_header(mixed)[1], 10.1);
  EXPECT_EQ(read_header(mixed)[5], 0.1);

  // An all-digit header (every byte 0x11) gets upper-case letters where the new values need them.
  std::string digits(98 * 2, '1');
  Corners ones{};
  std::vector<RawTag> tags{{10, "0"}, {20, "10"}, {11, "20"}, {21, "0"}, {310, digits}};
  const double one = std::bit_cast<double>(0x1111111111111111ULL);
  ones.fill(one);
  tags[0].value = tags[3].value = format_real(one);
  tags[1].value = tags[2].value = format_real(one);
  ole_frame::transform(tags, {1, 0, 0, 1, 0.1, 0.1});
  bool saw_letter = false;
  for (char ch : tags[4].value) {
    EXPECT_FALSE(ch >= 'a' && ch <= 'f');
    saw_letter |= ch >= 'A' && ch <= 'F';
  }
  EXPECT_TRUE(saw_letter);
  EXPECT_EQ(read_header(tags)[0], 0.1 + one);
}
