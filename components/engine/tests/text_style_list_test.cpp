#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(TextStyleList, ListsStylesWithTheCurrentOneFlagged) {
  Session s = test::session_with_drawing();
  auto d = *s.active_document_mut();
  d->header.set("TEXTSTYLE", doc::HeaderValue("STANDARD"));
  doc::TextStyle slanted;
  slanted.name = "Slanted";
  slanted.oblique = 0.2617993877991494;
  slanted.height = std::numeric_limits<double>::infinity();
  d->text_styles.push_back(slanted);
  auto r = s.run_command("style.list", nullptr);
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["current"], "STANDARD");
  const auto& styles = (*r)["styles"];
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_TRUE(styles[0]["current"].get<bool>());
  EXPECT_FALSE(styles[1]["current"].get<bool>());
  EXPECT_EQ(styles[1]["oblique"].get<double>(), 14.999999999999998);
  EXPECT_TRUE(styles[1]["height"].is_null());
  EXPECT_FALSE(styles[0]["trueType"].get<bool>());  // the built-in stroke font
  EXPECT_EQ(styles[0].begin().key(), "annotative");  // keys sorted by name
}
