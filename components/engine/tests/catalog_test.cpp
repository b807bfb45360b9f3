#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/aliases.hpp"
#include "engine/catalog.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

TEST(Catalog, RowsAreUniqueByIdAndAlias) {
  const auto& rows = catalog::entries();
  EXPECT_EQ(rows.size(), 475u);
  std::set<std::string> ids, aliases, shortcuts;
  for (const auto& r : rows) {
    EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    EXPECT_EQ(r.id, doc::ascii_lower(r.id));
    EXPECT_FALSE(r.title.empty()) << r.id;
    EXPECT_TRUE(r.run) << r.id;
    EXPECT_TRUE(r.available) << r.id;
    for (const auto& a : r.aliases) EXPECT_TRUE(aliases.insert(doc::ascii_lower(a)).second) << a;
    if (r.shortcut) {
      EXPECT_TRUE(shortcuts.insert(*r.shortcut).second) << *r.shortcut;
    }
  }
  EXPECT_EQ(shortcuts.size(), 23u);
  EXPECT_EQ(&catalog::entries(), &rows);  // built once
}

TEST(Catalog, FlagsOfKnownRows) {
  struct Case {
    const char* id;
    bool mutates;
    bool transparent;
    const char* title;
  };
  const Case cases[] = {
      {"line", true, false, "Line"},         {"zoom", false, true, "Zoom"},
      {"setvar", true, true, "Set Variable"}, {"ortho", false, true, "Ortho Mode"},
      {"u", false, false, "Undo"},           {"erase", true, false, "Erase"},
      {"dist", false, true, "Distance"},     {"overkill", true, false, "Delete Duplicate Objects"},
  };
  for (const auto& c : cases) {
    const CatalogEntry* e = catalog::find(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->mutates, c.mutates) << c.id;
    EXPECT_EQ(e->transparent, c.transparent) << c.id;
    EXPECT_EQ(e->title, c.title) << c.id;
  }
}

TEST(Catalog, FindAndResolve) {
  EXPECT_EQ(catalog::find("LINE"), catalog::find("line"));
  EXPECT_EQ(catalog::find("Line2"), nullptr);
  struct Case {
    const char* typed;
    const char* command;
  };
  const Case cases[] = {
      {"L", "line"}, {"MLEDIT", "mledit"}, {"zz", "zz"}, {"c", "circle"}, {"-LAYER", "layer"}, {"Z", "zoom"},
      {"ai_selall", "selectall"}, {"qnew", "new"},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog::resolve_alias(c.typed), c.command) << c.typed;
  ASSERT_NE(catalog::find_shortcut("f8"), nullptr);
  EXPECT_EQ(catalog::find_shortcut("F8")->id, "ortho");
  EXPECT_EQ(catalog::find_shortcut("Cmd+Shift+Z")->id, "redo");
  EXPECT_EQ(catalog::find_shortcut("F1"), nullptr);
}

TEST(Catalog, UserAliasesWinOverBuiltInOnes) {
  aliases::set_user_aliases({{"C", "copy"}});
  EXPECT_EQ(catalog::resolve_alias("c"), "copy");
  EXPECT_EQ(catalog::resolve_alias("line"), "line");  // an id is never re-aliased
  aliases::set_user_aliases({});
  EXPECT_EQ(catalog::resolve_alias("c"), "circle");
}

TEST(Catalog, AvailabilityWithoutADrawing) {
  Session s;
  struct Case {
    const char* id;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"line", "no drawing open"},
      {"new", std::nullopt},
      {"ortho", std::nullopt},
      {"setvar", "no drawing open"},
      {"getvar", std::nullopt},
      {"erase.selection", "no drawing open"},
      {"bclose", "no drawing open"},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog::find(c.id)->available(s), c.reason) << c.id;

  s = test::session_with_drawing();
  EXPECT_EQ(catalog::find("erase.selection")->available(s), "nothing selected");
  s.set_selection({doc::Handle(1)});
  EXPECT_EQ(catalog::find("erase.selection")->available(s), std::nullopt);
  EXPECT_EQ(catalog::find("pasteclip")->available(s), "the clipboard is empty");
  EXPECT_EQ(catalog::find("bsave")->available(s), "The Block Editor is not open.");
  EXPECT_EQ(catalog::find("refset")->available(s), "no block reference is being edited (REFEDIT)");
}

// Every row answers through the same road: found by id, alias or shortcut, it takes JSON arguments
// and gives a JSON result or one of the command errors, never a fault.
TEST(Catalog, EveryRowRunsByIdAliasAndShortcut) {
  for (const auto& row : catalog::entries()) {
    Session s = test::session_with_drawing();
    s.set_selection({doc::Handle(1)});
    std::vector<std::string> names = {row.id};
    for (const auto& a : row.aliases)
      if (!catalog::find(a)) names.push_back(catalog::resolve_alias(a));  // an id wins over an alias
    if (row.shortcut) names.push_back(catalog::find_shortcut(*row.shortcut)->id);
    for (const auto& name : names) {
      ASSERT_EQ(catalog::find(name), &row) << name;
      auto r = s.run_command(name, nlohmann::ordered_json::object());
      if (!r) {
        EXPECT_NE(r.error().kind, CommandError::Kind::Internal) << row.id << ": " << r.error().fmt();
        EXPECT_NE(r.error().kind, CommandError::Kind::UnknownCommand) << row.id;
        EXPECT_FALSE(r.error().fmt().empty());
      }
    }
  }
}
