#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"

using namespace doc;
using nlohmann::json;

namespace {
Color idx(int i) { return Color::from_index(static_cast<std::uint8_t>(i)); }
Color rgb(int r, int g, int b) {
  return Color::from_rgb({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
}
}  // namespace

TEST(Color, ParseColor) {
  struct Case {
    const char* text;
    std::optional<Color> want;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"  Red  ", idx(1)},
      {"BLACK", idx(7)},
      {"white", idx(7)},
      {"ByLayer", Color::by_layer()},
      {"byblock", Color::by_block()},
      {"0", Color::by_block()},
      {"000", Color::by_block()},
      {"256", Color::by_layer()},
      {"255", idx(255)},
      {"257", std::nullopt},
      {"99999", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"+5", std::nullopt},
      {"Color 7", idx(7)},
      {"color  007", idx(7)},
      {"color 0", std::nullopt},
      {"color 256", std::nullopt},
      {"color +7", std::nullopt},
      {"color", std::nullopt},
      {"color7", std::nullopt},
      {"color 9999999999999", std::nullopt},
      {"#FF8000", rgb(255, 128, 0)},
      {"ff8000", std::nullopt},
      {"#ff800", std::nullopt},
      {"# ff8000", std::nullopt},
      {"255, 128 ,0", rgb(255, 128, 0)},
      {"255,128", std::nullopt},
      {"1,2,3,", std::nullopt},
      {"1,,3", std::nullopt},
      {"256,0,0", std::nullopt},
      {"1,2,3,4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_color(c.text), c.want) << "'" << c.text << "'";
}

TEST(Color, ParseHexColor) {
  EXPECT_EQ(parse_hex_color(" #0a0B0c "), (Rgb{10, 11, 12}));
  EXPECT_EQ(parse_hex_color("0a0b0c"), (Rgb{10, 11, 12}));
  EXPECT_FALSE(parse_hex_color("##0a0b0c"));
  EXPECT_FALSE(parse_hex_color("#0a0b0g"));
  EXPECT_FALSE(parse_hex_color("#0a0b0c0"));
}

TEST(Color, DisplayNameReadsBack) {
  EXPECT_EQ(color_display_name(idx(8)), "Color 8");
  EXPECT_EQ(color_display_name(idx(0)), "Color 0");
  EXPECT_FALSE(parse_color("Color 0"));
  EXPECT_EQ(color_display_name(rgb(0, 0, 0)), "0,0,0");
  EXPECT_EQ(color_display_name(idx(6)), "Magenta");
  // Every other display name reads back to the same colour.
  std::vector<Color> all = {Color::by_layer(), Color::by_block(), rgb(255, 128, 0), rgb(0, 0, 0)};
  for (int i = 1; i < 256; ++i) all.push_back(idx(i));
  for (const auto& c : all) EXPECT_EQ(parse_color(color_display_name(c)), c) << color_display_name(c);
}

TEST(Color, Palette) {
  struct Case {
    int index;
    Rgb want;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},        {1, {255, 0, 0}},      {7, {255, 255, 255}},  {8, {65, 65, 65}},
      {9, {128, 128, 128}},  {10, {255, 0, 0}},     {11, {255, 127, 127}}, {13, {204, 102, 102}},
      {19, {76, 38, 38}},    {20, {255, 63, 0}},    {21, {255, 159, 127}}, {30, {255, 127, 0}},
      {31, {255, 191, 127}}, {50, {255, 255, 0}},   {51, {255, 255, 127}}, {90, {0, 255, 0}},
      {130, {0, 255, 255}},  {170, {0, 0, 255}},    {210, {255, 0, 255}},  {249, {76, 38, 47}},
      {250, {51, 51, 51}},   {254, {190, 190, 190}}, {255, {255, 255, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(index_palette()[c.index], c.want) << c.index;
}

TEST(Color, PaletteIsBuiltOnceAcrossThreads) {
  std::vector<const Rgb*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = index_palette().data(); });
  }
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Color, ToRgb) {
  EXPECT_EQ(color_to_rgb(Color::by_layer(), Color::by_block(), idx(1)), (Rgb{255, 255, 255}));
  EXPECT_EQ(color_to_rgb(Color::by_layer(), idx(3), idx(1)), (Rgb{0, 255, 0}));
  EXPECT_EQ(color_to_rgb(Color::by_block(), idx(3), idx(1)), (Rgb{255, 0, 0}));
  EXPECT_EQ(color_to_rgb(Color::by_block(), idx(3), rgb(1, 2, 3)), (Rgb{1, 2, 3}));
  EXPECT_EQ(color_to_rgb(Color::by_block(), idx(3), Color::by_layer()), (Rgb{255, 255, 255}));
  EXPECT_EQ(color_to_rgb(idx(0), idx(3), idx(1)), (Rgb{0, 0, 0}));
  EXPECT_EQ(color_to_rgb(idx(8), idx(3), idx(1)), (Rgb{65, 65, 65}));
  EXPECT_EQ(color_to_rgb(rgb(9, 8, 7), idx(3), idx(1)), (Rgb{9, 8, 7}));
}

TEST(Color, JsonWrite) {
  EXPECT_EQ(color_to_json(Color::by_layer()).dump(), R"({"kind":"byLayer"})");
  EXPECT_EQ(color_to_json(Color::by_block()).dump(), R"({"kind":"byBlock"})");
  EXPECT_EQ(color_to_json(idx(7)).dump(), R"({"kind":"index","value":7})");
  EXPECT_EQ(color_to_json(rgb(255, 128, 0)).dump(), R"({"kind":"true","value":[255,128,0]})");
  json j = rgb(1, 2, 3);
  EXPECT_EQ(j.dump(), R"({"kind":"true","value":[1,2,3]})");
}

TEST(Color, JsonRead) {
  struct Case {
    const char* text;
    std::optional<Color> want;
    const char* error_part;  // a piece of the error text when want is none
  };
  const Case cases[] = {
      {R"({"value":5,"kind":"index"})", idx(5), ""},
      {R"({"kind":"byLayer","value":null})", Color::by_layer(), ""},
      {R"({"kind":"byBlock","note":"x"})", Color::by_block(), ""},
      {R"({"kind":{"index":null},"value":9})", idx(9), ""},
      {R"({"kind":"true","value":[1,2,3]})", rgb(1, 2, 3), ""},
      {R"(["index",5])", idx(5), ""},
      {R"(["byBlock",null])", Color::by_block(), ""},
      {R"({"kind":"byLayer","value":3})", std::nullopt, "unit variant"},
      {R"({"kind":"index"})", std::nullopt, "missing field `value`"},
      {R"({"value":1})", std::nullopt, "missing field `kind`"},
      {R"({"kind":"index","value":256})", std::nullopt, "u8"},
      {R"({"kind":"index","value":-1})", std::nullopt, "u8"},
      {R"({"kind":"index","value":5.0})", std::nullopt, "invalid type: floating point `5.0`, expected u8"},
      {R"({"kind":"rgb","value":[1,2,3]})", std::nullopt, "unknown variant `rgb`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"({"kind":"Index","value":1})", std::nullopt, "unknown variant `Index`"},
      {R"({"kind":"true","value":"#ff8000"})", std::nullopt, "tuple struct Rgb"},
      {R"({"kind":"true","value":[1,2]})", std::nullopt, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"({"kind":"true","value":[1,2,3,4]})", std::nullopt, "invalid length 4, expected fewer elements in array"},
      {R"(["byLayer"])", std::nullopt, "invalid length 1, expected adjacently tagged enum Color"},
      {R"(["index",5,6])", std::nullopt, "invalid length 3, expected fewer elements in array"},
      {R"([2,5])", std::nullopt, "expected variant identifier"},
      {R"(["byLayer",1])", std::nullopt, "unit variant"},
      {R"("red")", std::nullopt, "expected adjacently tagged enum Color"},
      {R"(7)", std::nullopt, "expected adjacently tagged enum Color"},
      {R"(null)", std::nullopt, "expected adjacently tagged enum Color"},
      // A key given twice is refused, not merged into one.
      {R"({"kind":"index","value":1,"kind":"index"})", std::nullopt, "duplicate field `kind`"},
      {R"({"kind":"index","value":1,"value":2})", std::nullopt, "duplicate field `value`"},
      {R"({"kind":{"index":null,"index":null},"value":1})", std::nullopt, "duplicate field `index`"},
      {R"({"kind":"index",)", std::nullopt, "syntax error"},
  };
  for (const auto& c : cases) {
    auto got = color_from_json_text(c.text);
    if (c.want) {
      ASSERT_TRUE(got) << c.text << ": " << got.error();
      EXPECT_EQ(*got, *c.want) << c.text;
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_NE(got.error().find(c.error_part), std::string::npos) << c.text << ": " << got.error();
    }
  }
}

TEST(Color, JsonErrorOfBadText) {
  // Values built in memory may hold text that is not UTF-8; the error still names it.
  auto got = color_from_json(json(std::string("\xFF")));
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("expected adjacently tagged enum Color"), std::string::npos);
}

TEST(Color, JsonRoundTrip) {
  for (const Color c : {Color::by_layer(), Color::by_block(), idx(0), idx(255), rgb(0, 127, 255)}) {
    EXPECT_EQ(color_from_json(color_to_json(c)), c);
  }
}

TEST(Color, OptionalHexColor) {
  EXPECT_EQ(optional_hex_color_to_json(Rgb{255, 8, 0}), "#ff0800");
  EXPECT_TRUE(optional_hex_color_to_json(std::nullopt).is_null());
  struct Case {
    const char* text;
    std::optional<Rgb> want;
    const char* error;  // nullptr when it reads
  };
  const Case cases[] = {
      {R"(" ##FF0800")", Rgb{255, 8, 0}, nullptr},
      {R"([255,8,0])", Rgb{255, 8, 0}, nullptr},
      {R"(null)", std::nullopt, nullptr},
      {R"(5)", std::nullopt, "data did not match any variant of untagged enum Any"},
      {R"([255,8])", std::nullopt, "data did not match any variant of untagged enum Any"},
      {R"([256,8,0])", std::nullopt, "data did not match any variant of untagged enum Any"},
      {R"({"r":1})", std::nullopt, "data did not match any variant of untagged enum Any"},
      {R"("#ff08001")", std::nullopt, "colour must be \"#rrggbb\""},
      {R"("red")", std::nullopt, "colour must be \"#rrggbb\""},
  };
  for (const auto& c : cases) {
    auto got = optional_hex_color_from_json(json::parse(c.text));
    if (c.error) {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(got.error(), c.error) << c.text;
    } else {
      ASSERT_TRUE(got) << c.text << ": " << got.error();
      EXPECT_EQ(*got, c.want) << c.text;
    }
  }
}
