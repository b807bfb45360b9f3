#include <gtest/gtest.h>

#include "doc/header_vars.hpp"
#include "doc/mline_style.hpp"

using namespace doc;

namespace {
MLineStyle named(std::string name, double first_offset = 0.5) {
  MLineStyle s = MLineStyle::standard();
  s.name = std::move(name);
  s.elements[0].offset = first_offset;
  return s;
}
}  // namespace

TEST(MLineStyleLookup, Find) {
  const std::vector<MLineStyle> styles = {named("Thick", 1), named("THICK", 2), named("Trailing ")};
  EXPECT_EQ(find_mline_style(styles, "thick"), &styles[0]);
  EXPECT_EQ(find_mline_style(styles, "  THICK "), &styles[0]);
  EXPECT_EQ(find_mline_style(styles, "Trailing"), nullptr);  // only the request is trimmed
  EXPECT_EQ(find_mline_style(styles, ""), nullptr);
}

TEST(MLineStyleLookup, Current) {
  const std::vector<MLineStyle> fresh = {MLineStyle::standard()};
  HeaderVars h;
  EXPECT_EQ(current_mline_style(h, fresh), MLineStyle::standard());
  h.set("CMLSTYLE", "STANDARD");
  EXPECT_EQ(current_mline_style(h, fresh), MLineStyle::standard());

  const std::vector<MLineStyle> styles = {named("Standard", 3), named("DOUBLE", 4)};
  h.set("CMLSTYLE", " Double ");
  EXPECT_EQ(current_mline_style(h, styles).name, "DOUBLE");
  h.set("CMLSTYLE", 5);
  EXPECT_EQ(current_mline_style(h, styles).elements[0].offset, 3);  // the edited list style, not built-in
  h.set("CMLSTYLE", "Missing");
  EXPECT_EQ(current_mline_style(h, styles).elements[0].offset, 3);
  EXPECT_EQ(current_mline_style(h, {}), MLineStyle::standard());
  h.set("CMLSTYLE", "  ");
  EXPECT_EQ(current_mline_style(h, styles).elements[0].offset, 3);
}
