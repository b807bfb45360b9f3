// The round-trip comparison: its records, its value rules and the loss it must catch in a saved copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <set>
#include <tuple>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "dxf_test_util.hpp"
#include "io/io.hpp"
#include "io/roundtrip.hpp"
#include "io/save.hpp"

namespace {

namespace rt = io::roundtrip;
using json = nlohmann::json;
using ::testing::HasSubstr;

TEST(RoundtripRecords, TotalsStayExactPastTheListingLimit) {
  rt::RoundtripOptions o;
  o.max_differences = 2;
  rt::DiffLog log(o);
  log.record(rt::Category::Header, rt::Change::Changed, 1, "$A", "");
  log.record(rt::Category::Read, rt::Change::Lost, 0, "r", "");
  log.record(rt::Category::Geometry, rt::Change::Lost, 5, "g", "");
  log.record(rt::Category::Geometry, rt::Change::Lost, UINT64_MAX, "g", "");
  EXPECT_EQ(log.differences.size(), 2u);
  EXPECT_EQ(log.omitted, 2u);
  EXPECT_EQ(log.totals[rt::Category::Geometry].lost, UINT64_MAX);
  EXPECT_EQ(log.sum_totals().changed, 1u);
  EXPECT_FALSE(log.is_clean());
  const std::string text = log.to_json().dump();
  // Categories in their own order, whatever the order in which they were recorded.
  const std::size_t totals = text.find("\"totals\"");
  EXPECT_LT(text.find("\"read\"", totals), text.find("\"geometry\"", totals));
  EXPECT_LT(text.find("\"geometry\"", totals), text.find("\"header\"", totals));
  EXPECT_THAT(text, HasSubstr(R"({"category":"header","change":"changed","place":"$A","detail":"","count":1})"));

  rt::DiffLog renumbered_only(o);
  renumbered_only.renumber("LINE entities", "1 → 2 in Model");
  renumbered_only.renumber("LINE entities", "3 → 4 in Model");
  EXPECT_TRUE(renumbered_only.is_clean());
  EXPECT_EQ(renumbered_only.renumbered["LINE entities"], std::make_pair(std::uint64_t{2}, std::string("1 → 2 in Model")));
}

TEST(RoundtripRecords, NotesHoldTheLimitAndCountTheRest) {
  rt::Notes six(6);
  for (int i = 0; i < 7; ++i) six.push(std::to_string(i));
  EXPECT_EQ(six.render(), "0; 1; 2; 3; 4; 5; and 1 more");
  rt::Notes one(0);
  for (int i = 0; i < 1001; ++i) one.push("x");
  EXPECT_EQ(one.render(), "x; and 1000 more");
  one.push("x");
  EXPECT_EQ(one.render(), "x; and many more");
}

struct ValueCase {
  const char* name;
  json a, b;
  double abs_tol;
  std::vector<std::string> notes;
};

TEST(RoundtripValues, ToleranceAnglesPathsAndRenames) {
  const std::string s59(59, 'a'), s58(58, 'a');
  const ValueCase cases[] = {
      {"within_tolerance", 1.0000001, 1.0000002, 1e-6, {}},
      {"beyond_tolerance", json{{"x", 10}}, json{{"x", 10.5}}, 1e-6, {"x: 10 → 10.5"}},
      {"integers_exact", 1000000, 1000001, 10.0, {"value: 1000000 → 1000001"}},
      {"integer_against_real", 5, 5.0000000001, 1e-6, {}},
      {"relative_only", 1e12, 1e12 + 100, 0.0, {}},
      {"angle_whole_turn", json{{"rotation", 0.0}}, json{{"rotation", 6.283185}}, 1e-6, {}},
      {"not_an_angle", json{{"width", 0.0}}, json{{"width", 6.283185}}, 1e-6, {"width: 0.0 → 6.283185"}},
      {"null_and_missing", json{{"a", 1}}, json{{"a", 1}, {"b", nullptr}}, 1e-6, {}},
      {"missing_and_zero", json{{"a", 1}}, json{{"a", 1}, {"b", 0}}, 1e-6, {"b: (none) → 0"}},
      {"array_lengths", json{{"p", {1, 2, 3}}}, json{{"p", {1, 2, 4, 5, 6}}}, 1e-6, {"p: 3 items → 5", "p[2]: 3 → 4"}},
      {"long_string", s59, s58, 1e-6, {"value: \"" + std::string(58, 'a') + "… → \"" + s58 + "\""}},
      {"renamed_block", json{{"block", "*U7"}}, json{{"block", "*u12"}}, 1e-6, {}},
      {"kinds_differ", json{{"k", true}}, json{{"k", "true"}}, 1e-6, {"k: true → \"true\""}},
  };
  const std::map<std::string, std::string> renames{{"*U7", "*U12"}};
  for (const auto& c : cases) {
    rt::RoundtripOptions o;
    o.abs_tol = c.abs_tol;
    rt::Notes notes(6);
    std::string path;
    rt::compare_values(c.a, c.b, path, rt::CompareCtx{o, renames}, notes, 0);
    EXPECT_EQ(notes.notes(), c.notes) << c.name;
    EXPECT_TRUE(path.empty()) << c.name;
  }
}

TEST(RoundtripValues, HelpersForGroupsTextsAndKeys) {
  using T = doc::RawTag;
  const std::vector<T> a{{5, "1F"}, {10, "1.0"}, {1, "x "}};
  EXPECT_EQ(rt::compare_groups(a, std::vector<T>{{5, "2A"}, {10, "1.0000000001"}, {1, "x"}}, 1e-6, 1e-9), std::nullopt);
  EXPECT_EQ(rt::compare_groups(a, std::vector<T>{{5, "0"}, {10, "1.0"}, {1, "x"}}, 1e-6, 1e-9),
            "first difference at group #0: (5, 1F) → (5, 0)");
  EXPECT_EQ(rt::compare_groups(a, std::vector<T>{{5, "1F"}, {10, "1.0"}}, 1e-6, 1e-9),
            "3 groups → 2; first difference at group #2: (1, x ) → (end)");
  EXPECT_EQ(rt::cut_text("abc", 3), "abc");
  EXPECT_EQ(rt::cut_text("abcd", 3), "ab…");
  EXPECT_EQ(rt::cut_text("é€ab", 3), "é€…");
  EXPECT_EQ(rt::cut_text("abc", 0), "…");
  for (const char* yes : {"rotation", "arcs[2].endAngle", "twist", "x.oblique"}) EXPECT_TRUE(rt::is_angle_key(yes)) << yes;
  for (const char* no : {"points[3]", "", "width", "a."}) EXPECT_FALSE(rt::is_angle_key(no)) << no;
  std::string t;
  rt::canonical_text(json{{"b", 1e-12}, {"a", {true, "s"}}}, t, 0);
  EXPECT_EQ(t, "{a:[true,\"s\",],b:0.000000,}");
}

// A corpus drawing with tables, blocks and kept records, saved and read back.
struct SavedCopy {
  doc::Drawing source;
  doc::Drawing reopened;
};

SavedCopy saved_copy() {
  const std::string bytes = io::test::read_file(std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf" / "floorplan.dxf");
  auto source = io::load(bytes, "floorplan.dxf");
  EXPECT_TRUE(source.has_value());
  auto saved = io::drawing_file_bytes(source->drawing, "copy.dxf", io::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  auto back = io::load(*saved, "copy.dxf");
  EXPECT_TRUE(back.has_value());
  return {std::move(source->drawing), std::move(back->drawing)};
}

using Key = std::tuple<rt::Category, rt::Change, std::string, std::string>;
std::set<Key> keys(const rt::DiffLog& log) {
  std::set<Key> out;
  for (const auto& d : log.differences) out.emplace(d.category, d.change, d.place, d.detail);
  return out;
}

doc::EntityPtr first_of_model(const doc::Drawing& d, std::size_t kind_index) {
  for (const auto& chunk : d.model.chunks())
    for (const auto& e : chunk->entities)
      if (e->kind.index() == kind_index) return e;
  return nullptr;
}

std::size_t first_xrecord(const doc::Drawing& d) {
  for (std::size_t i = 0; i < d.raw->objects.size(); ++i)
    if (d.raw->objects[i].type_name == "XRECORD") return i;
  ADD_FAILURE() << "no XRECORD kept";
  return 0;
}

struct LossCase {
  const char* name;
  std::function<void(doc::Drawing&)> damage;
  rt::Category category;
  rt::Change change;
  const char* place_start;
  // Kept objects get new handles on every save: their damage is looked for against the saved copy
  // itself, so that it cannot hide among the renumbered records.
  bool against_copy = false;
};

TEST(RoundtripLoss, EachDamageToTheSavedCopyIsReportedInItsCategory) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  const SavedCopy copy = saved_copy();
  const rt::RoundtripOptions options;
  const auto baseline = keys(rt::compare_drawings(copy.source, copy.reopened, options));
  constexpr std::size_t kLine = 0;
  const LossCase cases[] = {
      {"entity_removed", [](doc::Drawing& d) { d.model.remove(first_of_model(d, kLine)->handle); },
       rt::Category::Count, rt::Change::Lost, "Model LINE"},
      {"entity_moved",
       [](doc::Drawing& d) {
         doc::Entity e = *first_of_model(d, kLine);
         std::get<doc::Line>(e.kind).a.x += 5.0;
         d.model.replace(std::move(e));
       },
       rt::Category::Geometry, rt::Change::Changed, "Model LINE "},
      {"entity_colour",
       [](doc::Drawing& d) {
         doc::Entity e = *first_of_model(d, kLine);
         e.common.color = doc::Color::from_index(3);
         d.model.replace(std::move(e));
       },
       rt::Category::Properties, rt::Change::Changed, "Model LINE "},
      {"entity_xdata",
       [](doc::Drawing& d) {
         doc::Entity e = *first_of_model(d, kLine);
         e.common.xdata.push_back({1001, "HARNESS"});
         e.common.xdata.push_back({1000, "x"});
         d.model.replace(std::move(e));
       },
       rt::Category::Xdata, rt::Change::Added, "Model LINE "},
      {"entity_added",
       [](doc::Drawing& d) { (void)d.add_entity(std::nullopt, doc::Common{}, doc::Circle{{1, 2, 0}, 3.0}); },
       rt::Category::Count, rt::Change::Added, "Model CIRCLE"},
      {"layer_colour", [](doc::Drawing& d) { d.layers.front().color = doc::Color::from_index(200); },
       rt::Category::Table, rt::Change::Changed, "LAYER "},
      {"layer_removed", [](doc::Drawing& d) { d.layers.pop_back(); }, rt::Category::Table, rt::Change::Lost, "LAYER "},
      {"header_value", [](doc::Drawing& d) { d.header.set("$LTSCALE", 7.25); }, rt::Category::Header,
       rt::Change::Changed, "$LTSCALE"},
      {"header_removed", [](doc::Drawing& d) { d.header.remove("CLAYER"); }, rt::Category::Header, rt::Change::Lost,
       "$CLAYER"},
      {"kept_record_altered",
       [](doc::Drawing& d) {
         auto raw = std::make_shared<doc::RawDxf>(*d.raw);
         raw->objects[first_xrecord(d)].tags.push_back({1, "tampered"});
         d.raw = raw;
       },
       rt::Category::Object, rt::Change::Changed, "XRECORD ", true},
      {"kept_record_removed",
       [](doc::Drawing& d) {
         auto raw = std::make_shared<doc::RawDxf>(*d.raw);
         raw->objects.erase(raw->objects.begin() + static_cast<std::ptrdiff_t>(first_xrecord(d)));
         d.raw = raw;
       },
       rt::Category::Object, rt::Change::Lost, "objects XRECORD", true},
  };
  for (const auto& c : cases) {
    doc::Drawing damaged = copy.reopened;
    c.damage(damaged);
    const auto found = keys(rt::compare_drawings(c.against_copy ? copy.reopened : copy.source, damaged, options));
    std::vector<Key> fresh;
    for (const auto& k : found)
      if (c.against_copy || !baseline.contains(k)) fresh.push_back(k);
    ASSERT_FALSE(fresh.empty()) << c.name;
    for (const auto& [category, change, place, detail] : fresh) {
      EXPECT_EQ(rt::category_name(category), std::string(rt::category_name(c.category))) << c.name << ": " << place;
      EXPECT_EQ(rt::change_name(change), std::string(rt::change_name(c.change))) << c.name << ": " << place;
      EXPECT_TRUE(place.starts_with(c.place_start)) << c.name << ": " << place << " / " << detail;
    }
  }
}

TEST(RoundtripLoss, ADrawingComparedWithItselfIsClean) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  const SavedCopy copy = saved_copy();
  const rt::DiffLog log = rt::compare_drawings(copy.reopened, copy.reopened, rt::RoundtripOptions{});
  EXPECT_TRUE(log.is_clean()) << (log.differences.empty() ? "" : log.differences.front().place);
}

}  // namespace

namespace {

TEST(RoundtripBlocks, UnreferencedAnonymousBlocksAreSummarisedAndRenamedOnesPaired) {
  doc::Drawing a = doc::Drawing::new_();
  for (const char* name : {"*U3", "*U1", "*U2"}) a.blocks[name] = std::make_shared<doc::Block>(doc::Block::new_(name));
  auto used = doc::Block::new_("*U7");
  used.entities.insert(doc::Entity{doc::Handle{0x900}, {}, doc::Circle{{0, 0, 0}, 1.0}});
  a.blocks["*U7"] = std::make_shared<doc::Block>(used);
  doc::Insert ins;
  ins.block = "*U7";
  (void)a.add_entity(std::nullopt, {}, ins);
  auto door = doc::Block::new_("Door");
  a.blocks["Door"] = std::make_shared<doc::Block>(door);

  doc::Drawing b = a;
  for (const char* name : {"*U1", "*U2", "*U3", "*U7"}) b.blocks.erase(name);
  auto moved = used;
  moved.name = "*U12";
  b.blocks["*U12"] = std::make_shared<doc::Block>(moved);
  doc::Entity ref = *b.model.chunks().front()->entities.front();
  std::get<doc::Insert>(ref.kind).block = "*U12";
  b.model.replace(std::move(ref));
  auto door_b = door;
  door_b.name = "DOOR";
  door_b.base.x = 2.0;
  b.blocks.erase("Door");
  b.blocks["DOOR"] = std::make_shared<doc::Block>(door_b);

  const rt::DiffLog log = rt::compare_drawings(a, b, rt::RoundtripOptions{});
  std::vector<std::string> blocks;
  for (const auto& d : log.differences) {
    EXPECT_EQ(d.category, rt::Category::Block) << d.place << ": " << d.detail;
    blocks.push_back(std::string(rt::change_name(d.change)) + " " + d.place + ": " + d.detail);
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        "lost unreferenced anonymous blocks: 3 anonymous blocks nothing refers to (e.g. *U1) were not saved",
                        "changed BLOCK Door: base.x: 0.0 → 2.0; name: \"Door\" → \"DOOR\"",
                        // Its own name aside, the renamed block is unchanged: only the summary.
                        "changed anonymous blocks: 1 anonymous blocks saved under new names (e.g. *U7 → *U12)"}));
}

}  // namespace

#include "io/roundtrip_run.hpp"

namespace {

std::string dxf_of(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

TEST(RoundtripCensus, TheFileIsCountedAndTheReadCheckNamesWhatOpeningLost) {
  const std::string bytes = dxf_of({
      {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "X"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {0, "LAYER"}, {2, "W"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "*Model_Space"}, {0, "CIRCLE"}, {0, "ENDBLK"},
      {0, "BLOCK"}, {2, "Door"}, {0, "LINE"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "_Dot"}, {0, "SOLID"}, {0, "ENDBLK"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "POLYLINE"}, {0, "VERTEX"}, {0, "SEQEND"},
      {0, "VIEWPORT"}, {69, "1"}, {0, "INSERT"}, {2, "door"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {0, "ENDSEC"}, {0, "EOF"}});
  const auto census = rt::file_census(bytes);
  ASSERT_TRUE(census);
  EXPECT_EQ(census->entities, (std::map<std::string, std::uint64_t>{{"CIRCLE", 1}, {"INSERT", 1}, {"LINE", 1}, {"POLYLINE", 1}}));
  EXPECT_EQ(census->block_entities, (std::map<std::string, std::uint64_t>{{"LINE", 1}}));
  EXPECT_EQ(census->blocks, 1u);
  EXPECT_EQ(census->generated_blocks, 1u);  // the arrowhead nothing inserts
  EXPECT_EQ(census->tables, (std::map<std::string, std::uint64_t>{{"LAYER", 2}}));
  EXPECT_EQ(census->objects, (std::map<std::string, std::uint64_t>{{"DICTIONARY", 1}}));
  EXPECT_EQ(census->classes, 1u);
  EXPECT_FALSE(rt::file_census("0\nSECTION\nnot a code\n"));

  doc::Drawing d = doc::Drawing::new_();
  d.blocks.clear();
  (void)d.add_entity(std::nullopt, {}, doc::Line{});
  (void)d.add_entity(std::nullopt, {}, doc::LwPolyline{});  // counts with POLYLINE
  (void)d.add_entity(std::nullopt, {}, doc::Insert{});
  d.layers.resize(2);
  d.linetypes.clear();
  d.text_styles.clear();
  d.dim_styles.resize(1);
  std::vector<std::string> found;
  for (const auto& diff : rt::read_check(*census, d, rt::RoundtripOptions{}).differences) {
    EXPECT_EQ(diff.category, rt::Category::Read);
    found.push_back(fmt::format("{} {} {}: {}", rt::change_name(diff.change), diff.count, diff.place, diff.detail));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"lost 1 spaces CIRCLE: CIRCLE: 1 in the file, 0 read",
                                             "lost 1 blocks LINE: LINE: 1 in the file, 0 read",
                                             "lost 1 BLOCK definitions: 1 in the file, 0 read",
                                             "added 1 DIMSTYLE table: 0 records in the file, 1 read"}));
}

}  // namespace

namespace {

TEST(RoundtripReportMarkdown, TheComparisonBlockListsThreeHundredAndCountsTheRest) {
  rt::RoundtripOptions o;
  o.max_differences = 305;
  rt::DiffLog empty(o);
  std::string text;
  rt::write_comparison_md(empty, text);
  EXPECT_EQ(text, "By category (lost/added/changed): \n\n| Category | Change | Where | Detail |\n|---|---|---|---|\n");

  rt::DiffLog many(o);
  for (int i = 0; i < 310; ++i) many.record(rt::Category::Geometry, rt::Change::Changed, 1, "Model LINE 1F", "a|b\nc");
  many.record(rt::Category::Opaque, rt::Change::Lost, 2, "x", "");
  text.clear();
  rt::write_comparison_md(many, text);
  EXPECT_TRUE(text.starts_with("By category (lost/added/changed): geometry 0/0/310 · unknown entities 2/0/0\n\n")) << text.substr(0, 200);
  EXPECT_THAT(text, HasSubstr("| geometry | changed | Model LINE 1F | a\\|b c |\n"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 300 + 2);
  EXPECT_TRUE(text.ends_with("\n… and 11 more differences (see report.json; differences beyond the listing limit are only counted).\n"));
}

}  // namespace

namespace {

std::vector<std::string> listed(const rt::DiffLog& log) {
  std::vector<std::string> out;
  for (const auto& d : log.differences)
    out.push_back(fmt::format("{} {} {} {}: {}", rt::category_name(d.category), rt::change_name(d.change), d.count,
                              d.place, d.detail));
  return out;
}

TEST(RoundtripSpaces, EntitiesMovedToAnotherSpaceAreReportedAsMovedNotLostAndAdded) {
  struct Case {
    const char* name;
    int moved;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"six_listed_whole", 6, {"handle changed 6 Model: 6 entities moved from Model to Block NOTES (A1, A2, A3, A4, A5, A6)"}},
      {"seven_cut_after_six", 7,
       {"handle changed 7 Model: 7 entities moved from Model to Block NOTES (A1, A2, A3, A4, A5, A6, …)"}},
  };
  for (const auto& c : cases) {
    doc::Drawing a = doc::Drawing::new_();
    a.blocks["NOTES"] = std::make_shared<doc::Block>(doc::Block::new_("NOTES"));
    for (int i = 1; i <= c.moved; ++i)
      a.model.insert(doc::Entity{doc::Handle{0xA0u + static_cast<std::uint64_t>(i)}, {}, doc::Line{{0, 0, 0}, {double(i), 0, 0}}});
    doc::Drawing b = a;
    auto notes = doc::Block::new_("NOTES");
    for (int i = 1; i <= c.moved; ++i) {
      const doc::Handle h{0xA0u + static_cast<std::uint64_t>(i)};
      notes.entities.insert(*b.model.get(h));
      b.model.remove(h);
    }
    b.blocks["NOTES"] = std::make_shared<doc::Block>(notes);
    EXPECT_EQ(listed(rt::compare_drawings(a, b, rt::RoundtripOptions{})), c.expected) << c.name;
  }
}

TEST(RoundtripSpaces, AMovedEntityIsComparedWhereItWentAndAHandleReusedByAnotherTypeIsNoMove) {
  doc::Drawing a = doc::Drawing::new_();
  a.blocks["NOTES"] = std::make_shared<doc::Block>(doc::Block::new_("NOTES"));
  a.model.insert(doc::Entity{doc::Handle{0xB1}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  a.model.insert(doc::Entity{doc::Handle{0xB2}, {}, doc::Line{{0, 0, 0}, {2, 0, 0}}});
  doc::Drawing b = a;
  b.model.remove(doc::Handle{0xB1});
  b.model.remove(doc::Handle{0xB2});
  auto notes = doc::Block::new_("NOTES");
  notes.entities.insert(doc::Entity{doc::Handle{0xB1}, {}, doc::Line{{0, 0, 0}, {1, 5, 0}}});
  notes.entities.insert(doc::Entity{doc::Handle{0xB2}, {}, doc::Circle{{0, 0, 0}, 1.0}});
  b.blocks["NOTES"] = std::make_shared<doc::Block>(notes);
  const auto found = listed(rt::compare_drawings(a, b, rt::RoundtripOptions{}));
  ASSERT_EQ(found.size(), 4u) << fmt::format("{}", fmt::join(found, "\n"));
  EXPECT_THAT(found[0], HasSubstr("geometry changed 1 Model LINE B1: "));
  EXPECT_EQ(found[1], "count lost 1 Model LINE: LINE: 2 → 0 (1 lost: B2)");
  EXPECT_EQ(found[2], "count added 1 Block NOTES CIRCLE: CIRCLE: 0 → 1 (1 added: B2)");
  EXPECT_EQ(found[3], "handle changed 1 Model: 1 entities moved from Model to Block NOTES (B1)");
}

TEST(RoundtripSpaces, ALayoutMissingFromTheCopyLosesItsEntitiesAndANewSpaceAddsItsOwn) {
  doc::Drawing a = doc::Drawing::new_();
  a.blocks["EXTRA"] = std::make_shared<doc::Block>(doc::Block::new_("EXTRA"));
  doc::Drawing b = a;
  auto only_a = doc::Block::new_("GONE");
  only_a.entities.insert(doc::Entity{doc::Handle{0xC1}, {}, doc::Circle{{0, 0, 0}, 1.0}});
  a.blocks["GONE"] = std::make_shared<doc::Block>(only_a);
  auto extra = doc::Block::new_("EXTRA");
  extra.entities.insert(doc::Entity{doc::Handle{0xC2}, {}, doc::Point{}});
  b.blocks["EXTRA"] = std::make_shared<doc::Block>(extra);
  const auto found = listed(rt::compare_drawings(a, b, rt::RoundtripOptions{}));
  EXPECT_THAT(found, ::testing::Contains("count added 1 Block EXTRA POINT: POINT: 0 → 1 (1 added: C2)"));
  EXPECT_THAT(found, ::testing::Contains("count lost 1 Block GONE CIRCLE: CIRCLE: 1 → 0 (1 lost: C1)"));
}

}  // namespace

namespace {

TEST(RoundtripNotWritten, RecordsTheWriterRefusesAreCountedAndTheirLossExplained) {
  doc::Drawing d = doc::Drawing::new_();
  auto kept = [&](const char* type) {
    (void)d.add_entity(std::nullopt, {}, doc::Unknown{type, {{100, "AcDbEntity"}, {8, "0"}}});
  };
  kept("ENDTAB");
  kept("ENDTAB");
  kept("ACAD_PROXY_ENTITY");  // written back as kept
  kept("SEQEND");              // goes out with its polyline
  kept("SECTION");
  const auto counts = rt::not_written_in_dxf(d);
  EXPECT_EQ(counts, (std::map<std::string, std::uint64_t>{{"ENDTAB", 2}, {"SECTION", 1}}));

  rt::RouteReport r;
  r.not_written = counts;
  r.comparison.record(rt::Category::Count, rt::Change::Lost, 2, "Model ENDTAB", "ENDTAB: 2 → 0 (2 lost: 1, 2)");
  r.comparison.record(rt::Category::Count, rt::Change::Added, 1, "Model SECTION", "SECTION: 0 → 1 (1 added: 3)");
  r.comparison.record(rt::Category::Count, rt::Change::Lost, 1, "Model SECTIONS", "SECTIONS: 1 → 0 (1 lost: 4)");
  rt::remark_not_written(r, "DXF");
  EXPECT_EQ(r.comparison.differences[0].detail,
            "ENDTAB: 2 → 0 (2 lost: 1, 2) (not written: the DXF writer can't write ENDTAB)");
  EXPECT_EQ(r.comparison.differences[1].detail, "SECTION: 0 → 1 (1 added: 3)");
  EXPECT_EQ(r.comparison.differences[2].detail, "SECTIONS: 1 → 0 (1 lost: 4)");

  rt::FileReport f;
  f.path = "a.dxf";
  r.route = "dxf → dxf";
  f.routes.push_back(r);
  EXPECT_EQ(rt::strict_failures({f}),
            std::vector<std::string>{"a.dxf (dxf → dxf): lost on save, not written: 2 ENDTAB, 1 SECTION"});
}

}  // namespace

namespace {

TEST(RoundtripBlocks, AnAnonymousBlockAMultileaderShowsIsComparedNotSummedAsUnreferenced) {
  doc::Drawing a = doc::Drawing::new_();
  auto content = doc::Block::new_("*U4");
  content.entities.insert(doc::Entity{doc::Handle{0xD1}, {}, doc::Circle{{0, 0, 0}, 1.0}});
  a.blocks["*U4"] = std::make_shared<doc::Block>(content);
  doc::MLeader ml;
  ml.block = doc::Insert{};
  ml.block->block = "*u4";
  (void)a.add_entity(std::nullopt, {}, ml);
  doc::Drawing b = a;
  b.blocks.erase("*U4");
  const auto found = listed(rt::compare_drawings(a, b, rt::RoundtripOptions{}));
  EXPECT_THAT(found, ::testing::Contains("count lost 1 Block *U4 CIRCLE: CIRCLE: 1 → 0 (1 lost: D1)"));
  for (const auto& line : found) EXPECT_THAT(line, ::testing::Not(HasSubstr("unreferenced")));
}

}  // namespace
