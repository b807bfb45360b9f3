#include <gtest/gtest.h>

#include "doc/dynamic_block.hpp"
#include "dynblock_fixture.hpp"

using namespace doc;

namespace {
const RawObject* object(const Drawing& d, Handle h) {
  for (const auto& o : d.raw->objects) {
    if (o.handle == h) return &o;
  }
  return nullptr;
}
}  // namespace

TEST(BlockRepresentation, XrecordValues) {
  RawObject rec{"XRECORD", {{100, "AcDbXrecord"}, {10, "1"}, {20, "2"}}, Handle{1}};
  EXPECT_EQ(ParamValue::read_xrecord(rec), (std::optional<ParamValue>{ParamPoint{{1, 2, 0}}}));
  rec.tags[2].value = "nan";
  EXPECT_FALSE(ParamValue::read_xrecord(rec));
  rec.tags.push_back({1, "Open"});
  EXPECT_EQ(ParamValue::read_xrecord(rec), (std::optional<ParamValue>{ParamText{"Open"}}));

  std::vector<RawTag> tags{{100, "AcDbXrecord"}, {280, "1"}, {10, "0"}, {20, "0"}, {30, "0"}};
  ParamValue::write_xrecord(tags, ParamPoints{{1.5, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(tags, (std::vector<RawTag>{{100, "AcDbXrecord"}, {280, "1"}, {10, "1.5"}, {20, "2"}, {30, "3"},
                                      {10, "4"}, {20, "5"}, {30, "6"}}));
  std::vector<RawTag> no_z{{10, "0"}, {20, "0"}};
  ParamValue::write_xrecord(no_z, ParamPoint{{7, 8, 9}});
  EXPECT_EQ(no_z, (std::vector<RawTag>{{10, "7"}, {20, "8"}}));
  std::vector<RawTag> text{{1, "a"}};
  ParamValue::write_xrecord(text, ParamText{"b"});
  EXPECT_EQ(text, (std::vector<RawTag>{{1, "b"}}));
}

TEST(BlockRepresentation, DictionaryEntries) {
  const std::vector<RawTag> tags{{3, "a"}, {3, "b"}, {360, "1F"}, {350, "20"}, {3, "c"}, {360, "zz"}, {3, "d"},
                                 {350, "21"}};
  EXPECT_EQ(dict_entries(tags), (std::vector<std::pair<std::string, Handle>>{{"b", Handle{0x1F}}, {"d", Handle{0x21}}}));
  EXPECT_EQ(tags_entry(tags, "B"), Handle{0x1F});
  EXPECT_FALSE(tags_entry(tags, "a"));  // not followed by a handle tag
}

TEST(BlockRepresentation, WrittenTreeReadsBack) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Visibility1", "Closed"));
  const auto x = d.raw->entity_extras.at(ref).extension_dictionary();
  ASSERT_TRUE(x);
  const RawObject* xdict = object(d, *x);
  ASSERT_TRUE(xdict);
  EXPECT_EQ(dict_entries(xdict->tags).size(), 1u);
  EXPECT_EQ(dict_entries(xdict->tags)[0].first, "AcDbBlockRepresentation");
  // Handles come in the order X, R, D, C, E, value records, history.
  const Handle R = dict_entries(xdict->tags)[0].second;
  EXPECT_EQ(R.value, x->value + 1);
  const RawObject* rep = object(d, R);
  const Handle C = *tags_entry(rep->tags, "AppDataCache");
  const RawObject* cache = object(d, C);
  const auto history = tags_entry(cache->tags, "ACAD_ENHANCEDBLOCKHISTORY");
  ASSERT_TRUE(history);
  const auto& htags = object(d, *history)->tags;
  EXPECT_EQ(std::vector<RawTag>(htags.end() - 3, htags.end()),
            (std::vector<RawTag>{{1071, "3"}, {300, "Visibility1"}, {1, "Closed"}}));
  const Handle E = *tags_entry(cache->tags, "ACAD_ENHANCEDBLOCKDATA");
  const auto values = dict_entries(object(d, E)->tags);
  ASSERT_EQ(values.size(), 1u);
  const RawObject* rec = object(d, values[0].second);
  EXPECT_EQ(rec->tags, (std::vector<RawTag>{{5, values[0].second.to_hex()}, {330, E.to_hex()}, {100, "AcDbXrecord"},
                                            {280, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {1, "Closed"}}));

  // A second edit updates in place: one history record, one more value record.
  const std::size_t objects = d.raw->objects.size();
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Visibility1", "Open"));
  EXPECT_EQ(d.raw->objects.size(), objects);
  EXPECT_EQ(ParamValue::read_xrecord(*object(d, values[0].second)), (std::optional<ParamValue>{ParamText{"Open"}}));
}

TEST(BlockRepresentation, NewReferenceCopiesSiblingTemplates) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "20"));  // stores nodes 1 and 6
  Entity second = *d.entity(ref);
  second.handle = Handle{0x700};
  std::get<Insert>(second.kind).block = "Door";
  d.model.insert(second);
  ASSERT_TRUE(DynamicBlock::set_property(d, Handle{0x700}, "Position1 X", "1"));
  const auto state = DynamicBlock::reference_state(d, Handle{0x700});
  ASSERT_TRUE(state);
  // The sibling's node names come first (1, 6, sorted as text), filled with the definition's values.
  EXPECT_EQ(state->values.at(1), (ParamValue{ParamPoints{{0, 0, 0}, {10, 0, 0}}}));
  EXPECT_EQ(state->values.at(6), (ParamValue{ParamText{"Small"}}));
  EXPECT_EQ(state->values.at(4), (ParamValue{ParamPoint{{1, 3, 0}}}));
}

TEST(BlockRepresentation, ReferenceStateEdges) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "20"));
  Drawing broken = d;
  // Without "AcDbRepData" the reference is not dynamic; it does not fall back to its block.
  for (auto& o : broken.raw_mut().objects) {
    for (auto& t : o.tags) {
      if (t.code == 3 && t.value == "AcDbRepData") t.value = "Elsewhere";
    }
  }
  EXPECT_FALSE(DynamicBlock::reference_state(broken, ref));
  EXPECT_FALSE(DynamicBlock::reference_state(d, Handle{0x999}));
}

TEST(BlockHistory, RecordsTheLastChangePerNode) {
  DynamicParameter lin{1, Handle{1}, "", true, LinearParam{{{0, 0, 0}, {1, 0, 0}}, "W", "", {}, false}, {5, 0}};
  std::vector<RawTag> tags{{100, "AcDbXrecord"}, {1070, "3"}, {1071, "5"}, {300, "GRIPLOC"}, {1071, " 1"},
                           {40, "1"}, {1071, "1a"}};
  DynamicBlock::record_history(tags, lin, std::nullopt, ParamPoints{{0, 0, 0}, {3, 4, 0}});
  EXPECT_EQ(tags, (std::vector<RawTag>{{100, "AcDbXrecord"}, {1070, "3"}, {1071, "1a"}, {1071, "1"}, {300, "W"},
                                      {40, "5"}}));
  const auto unchanged = tags;
  DynamicBlock::record_history(tags, lin, std::nullopt, ParamText{"x"});
  EXPECT_EQ(tags, unchanged);

  DynamicParameter pt{4, Handle{4}, "", true, PointParam{{2, 3, 0}, "P", ""}, {8}};
  std::vector<RawTag> h;
  DynamicBlock::record_history(h, pt, std::nullopt, ParamPoint{{3, 5, 0}});
  EXPECT_EQ(h, (std::vector<RawTag>{{1071, "8"}, {300, "GRIPLOC"}, {11, "1"}, {21, "2"}, {31, "0"}}));
  DynamicBlock::record_history(h, pt, ParamPoint{{3, 5, 0}}, ParamPoint{{2, 3, 0}});  // back home
  EXPECT_TRUE(h.empty());
  DynamicBlock::record_history(h, pt, ParamPoint{{2, 3, 0}}, ParamPoint{{2, 3, 1e-12}});
  EXPECT_TRUE(h.empty());
}

TEST(BlockRepresentation, AdoptTags) {
  std::vector<RawTag> tags{{5, "AA"}, {102, "{ACAD_REACTORS"}, {330, "1"}, {102, "}"}, {330, "BB"},
                           {100, "AcDbXrecord"}, {280, "1"}};
  adopt_tags(tags, Handle{0x10}, Handle{0x20});
  EXPECT_EQ(tags, (std::vector<RawTag>{{5, "10"}, {330, "20"}, {100, "AcDbXrecord"}, {280, "1"}}));
}

TEST(DynamicBlockLookup, ForwardAndReverse) {
  Handle ref;
  const Drawing d = fixtures::dynamic_door(&ref);
  const auto data = *dynamic_block_data(d, "Door");
  for (const char* cell_value : {"20", "20.0000001", "+2e1"}) {
    auto extended = data;
    std::get<LookupAction>(extended.actions[2].kind).rows[1][0] = cell_value;
    ParamValues overrides{{1, ParamPoints{{0, 0, 0}, {20, 0, 0}}}};
    ASSERT_TRUE(DynamicBlock::lookup_forward(overrides, extended, {}, 1, "updateddistance"));
    EXPECT_EQ(overrides.at(6), (ParamValue{ParamText{"Large"}})) << cell_value;
  }
  ParamValues no_match{{1, ParamPoints{{0, 0, 0}, {20.01, 0, 0}}}};
  ASSERT_TRUE(DynamicBlock::lookup_forward(no_match, data, {}, 1, "UpdatedDistance"));
  EXPECT_FALSE(no_match.contains(6));

  ParamValues reverse;
  const auto found = DynamicBlock::lookup_reverse(reverse, data, {}, 6, " large ", std::nullopt);
  ASSERT_TRUE(found);
  EXPECT_TRUE(*found);
  EXPECT_EQ(reverse.at(6), (ParamValue{ParamText{"Large"}}));
  EXPECT_EQ(reverse.at(1), (ParamValue{ParamPoints{{0, 0, 0}, {20, 0, 0}}}));

  auto bad = data;
  std::get<LookupAction>(bad.actions[2].kind).rows[1][0] = "wide";
  ParamValues o;
  EXPECT_EQ(DynamicBlock::lookup_reverse(o, bad, {}, 6, "Large", std::nullopt).error(),
            "A lookup table gives \"wide\" for a distance.");
  auto angle = data;
  std::get<LookupAction>(angle.actions[2].kind).columns[0].node = 4;  // a point parameter
  EXPECT_EQ(DynamicBlock::lookup_reverse(o, angle, {}, 6, "Large", std::nullopt).error(),
            "A lookup table sets updateddistance, which Vellmore can't change yet.");
  auto missing = data;
  std::get<LookupAction>(missing.actions[2].kind).columns[0].node = 42;
  EXPECT_EQ(DynamicBlock::lookup_reverse(o, missing, {}, 6, "Large", std::nullopt).error(),
            "A lookup table refers to a missing parameter.");
}
