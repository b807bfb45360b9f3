#include <gtest/gtest.h>

#include "fonts/mtext.hpp"

TEST(MTextPlain, CodesBecomeTheirPlainReading) {
  struct Case {
    const char* contents;
    const char* plain;
  };
  for (const Case& c : {Case{"A\\PB", "A\nB"}, Case{"A\\NB", "A\nB"}, Case{"a~b\\~c", "a b c"},
                        Case{"{\\fArial|b1;Bold} \\H2x;big", "Bold big"}, Case{"\\\\ \\{x\\}", "\\ {x}"},
                        Case{"1\\S1/2;", "11/2"}, Case{"r\r\nn", "r\nn"}, Case{"\\U+0041\\U+007B", "A{"},
                        Case{"\\Lunder\\l", "under"}, Case{"trailing\\", "trailing"}})
    EXPECT_EQ(fonts::mtext::plain_text(c.contents), c.plain) << c.contents;
}
