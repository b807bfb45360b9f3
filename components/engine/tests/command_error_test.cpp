#include <gtest/gtest.h>

#include "doc/doc_error.hpp"
#include "engine/command_error.hpp"

using engine::CommandError;

TEST(CommandError, TextsOfEveryVariant) {
  struct Case {
    CommandError error;
    const char* text;
  };
  const Case cases[] = {
      {CommandError::unknown_command("Foo"), "unknown command `Foo`"},
      {CommandError::not_available("erase.selection", "nothing selected"),
       "command `erase.selection` is not available right now: nothing selected"},
      {CommandError::invalid_params("line", "need at least 2 points"),
       "invalid parameters for `line`: need at least 2 points"},
      {CommandError::invalid_params_owned("circle", std::string("`radius` must be positive")),
       "invalid parameters for `circle`: `radius` must be positive"},
      {CommandError::no_document(), "no active document"},
      {CommandError::message("no such space"), "no such space"},
      {CommandError::internal("zoom", "panic"), "internal error in `zoom` (the drawing was kept as it was): panic"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.fmt(), c.text);
}

TEST(CommandError, EditionNameReplacesProductNameInCarriedTextsOnly) {
  EXPECT_EQ(CommandError::message("Vellmore and Vellmore, not vellmore").fmt(), "Quenlor and Quenlor, not vellmore");
  EXPECT_EQ(CommandError::not_available("Vellmore.x", "Vellmore says no").fmt(),
            "command `Vellmore.x` is not available right now: Quenlor says no");
  EXPECT_EQ(CommandError::invalid_params("Vellmore", "Vellmore").fmt(), "invalid parameters for `Vellmore`: Quenlor");
  EXPECT_EQ(CommandError::internal("Vellmore", "VellmoreVellmore").fmt(),
            "internal error in `Vellmore` (the drawing was kept as it was): QuenlorQuenlor");
}

TEST(CommandError, FromLookupKeepsTheModelsText) {
  const auto e = CommandError::from_lookup(doc::DocError::no_such_layer("Walls"));
  EXPECT_EQ(e.kind, CommandError::Kind::Message);
  EXPECT_EQ(e.fmt(), "no such layer `Walls`");
  EXPECT_EQ(CommandError::from_lookup(doc::DocError::no_such_block("Door")).fmt(), "no such block `Door`");
  EXPECT_EQ(CommandError::from_lookup(doc::DocError::message("odd")).fmt(), "odd");
}
