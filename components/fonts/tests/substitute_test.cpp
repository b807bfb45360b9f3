#include "fonts/substitute.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SubstituteFile, FamiliesStylesAndRefusals) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"LiberationSans-Bold.ttf", "arialbd.ttf"},
      {"LiberationSans-BoldItalic.ttf", "arialbi.ttf"},
      {"Liberation Serif Italic", "timesi.ttf"},
      {"DejaVuSansMono-Oblique.ttf", "couri.ttf"},
      {"DejaVuSans.ttf", "verdana.ttf"},
      {"DejaVuSans-BoldOblique.ttf", "verdanaz.ttf"},
      {"OpenSans-SemiBold.ttf", "arialbd.ttf"},
      {"  C:\\fonts\\LiberationMono-Regular.otf ", "cour.ttf"},
      {"LiberationSansNarrow-Regular.ttf", std::nullopt},
      {"OpenSans-Condensed.ttf", std::nullopt},
      {"arial.ttf", std::nullopt},
      {"opensans.woff2", std::nullopt},
      {"/usr/share/fonts/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fonts::substitute_file(c.in), c.out) << c.in;
}

}  // namespace
