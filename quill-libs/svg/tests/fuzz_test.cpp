// Mutated SVG text and path data fed to the reader: every input ends in a summary or a message, never a crash.
#include <gtest/gtest.h>

#include <random>

#include "svg/neutral_document.hpp"

using namespace svg;

TEST(SvgFuzz, MutatedDocumentsEndInASummaryOrAMessage) {
  const std::string base =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\" width=\"20cm\">"
      "<g inkscape:groupmode=\"layer\" inkscape:label=\"A\" transform=\"rotate(30 5 5) skewX(10)\">"
      "<path d=\"M0 0 C1 2 3 4 5 6 S7 8 9 10 Q1 1 2 2 T3 3 A5 5 30 1 0 10 10 z m1 1 h2 v2 l-2 0z\"/>"
      "<polyline points=\"0,0 1,1 2,0 3,1\"/><rect x=\"1\" y=\"1\" width=\"2\" height=\"3\" rx=\"1\"/>"
      "<circle cx=\"5\" cy=\"5\" r=\"2\"/><ellipse rx=\"3\" ry=\"1\"/><line x2=\"1in\"/></g>"
      "<defs><text>x</text></defs><use href=\"#a\"/></svg>";
  static const char* kInserts[] = {"<g>", "</g>", "\"", "<", "&", "1e999", "-", "A", "z", ",", "(", ")", "\0", "<!--"};
  std::mt19937_64 rng(17);
  auto ok = [](const NeutralItem&) -> std::expected<void, std::string> { return {}; };
  for (int round = 0; round < 3000; ++round) {
    std::string s = base;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
      const std::size_t at = rng() % (s.size() + 1);
      switch (rng() % 3) {
        case 0: s.insert(at, kInserts[rng() % std::size(kInserts)]); break;
        case 1: s.erase(at, rng() % 16); break;
        default: if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng()); break;
      }
    }
    auto r = neutral_document::read(s, ok);
    if (!r) {
      ASSERT_EQ(r.error().rfind("SVG: ", 0), 0u) << r.error();
    }
    (void)path_data::parse(s.substr(rng() % s.size()));
  }
}
