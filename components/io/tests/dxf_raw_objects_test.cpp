// Kept OBJECTS records on save: kept when something written owns them, written under their own handles
// (new ones where those clash) at the end of OBJECTS, with the named object dictionary pointing at them.
#include <gtest/gtest.h>

#include <map>

#include "io/dxf_raw_objects.hpp"
#include "io/dxf_write.hpp"
#include "quill_dxf/sections.hpp"

namespace {

using namespace io::dxf_raw;

doc::KeptObject object(std::uint64_t h, std::string type, std::vector<doc::RawTag> tags) {
  return doc::KeptObject{std::move(type), std::move(tags), doc::Handle(h)};
}

KeepInputs inputs(const doc::RawDxf& raw) {
  KeepInputs in;
  in.raw = &raw;
  object_owners(raw.objects, in.owners);
  in.referrers = owner_referrers(raw.objects);
  for (const auto& o : raw.objects) in.kept.insert(o.handle.to_hex());
  root_dictionary_handles(raw.referenced_entries, in.root_dictionaries);
  in.root_entry_names = root_entry_names(raw.root_entries);
  in.has_written_root = true;
  in.written_root_names = {"ACAD_GROUP", "ACAD_LAYOUT"};
  return in;
}

}  // namespace

TEST(DxfRawObjects, KeepsWhatSomethingWrittenOwns) {
  doc::RawDxf raw;
  raw.referenced_entries[doc::Handle(0xC)] = {"NOD", ""};
  raw.root_entries = {{"MYAPP_DATA", doc::Handle(0x50)}, {"ACAD_GROUP", doc::Handle(0x60)},
                      {"ACAD_PLOTSTYLENAME", doc::Handle(0xE)}};
  raw.objects = {
      object(0x50, "DICTIONARY", {{5, "50"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "ROW"}, {350, "51"}}),
      object(0x51, "XRECORD", {{5, "51"}, {330, "50"}, {100, "AcDbXrecord"}, {1, "kept"}}),
      object(0x60, "DICTIONARY", {{5, "60"}, {330, "C"}, {100, "AcDbDictionary"}}),  // the writer writes its own
      object(0x70, "XRECORD", {{5, "70"}, {330, "999"}, {100, "AcDbXrecord"}}),        // owner erased
      object(0x80, "XRECORD", {{5, "80"}, {330, "81"}}),                               // a cycle
      object(0x81, "XRECORD", {{5, "81"}, {330, "80"}}),
      object(0x90, "XRECORD", {{5, "90"}, {330, "A0"}}),  // owned by a written unknown entity
      // Records written without owners: named by the root dictionary, and by a kept dictionary.
      object(0xE, "ACDBDICTIONARYWDFLT", {{5, "E"}, {100, "AcDbDictionary"}, {3, "Normal"}, {350, "F"}, {340, "F"}}),
      object(0xF, "ACDBPLACEHOLDER", {{5, "F"}}),
      object(0x95, "XRECORD", {{5, "95"}}),  // named by nothing
  };
  KeepInputs in = inputs(raw);
  in.unknown_handles = {"A0"};
  in.written_handles = {"A0"};
  KeepSet keep = select_kept_objects(in);
  KeepSet want{{"50", true}, {"51", true}, {"60", false}, {"70", false}, {"80", false}, {"81", false}, {"90", true},
               {"E", true},  {"F", true},   {"95", false}};
  EXPECT_EQ(keep, want);
}

TEST(DxfRawObjects, LongOwnerChainsAreCut) {
  doc::RawDxf raw;
  raw.referenced_entries[doc::Handle(0xC)] = {"NOD", ""};
  raw.root_entries = {{"TOP", doc::Handle(0x100)}};
  raw.objects.push_back(object(0x100, "DICTIONARY", {{330, "C"}}));
  for (std::uint64_t i = 1; i < 70; ++i)
    raw.objects.push_back(object(0x100 + i, "XRECORD", {{330, doc::Handle(0x100 + i - 1).to_hex()}}));
  // Walked from the deepest first, the chain exceeds 64 handles before it reaches the root.
  std::reverse(raw.objects.begin(), raw.objects.end());
  KeepSet keep = keep_set_pass(inputs(raw), {});
  EXPECT_FALSE(keep.at(doc::Handle(0x100 + 69).to_hex()));
}

TEST(DxfRawObjects, SavedKeptObjectsKeepFreeHandlesAndGetRootEntries) {
  doc::Drawing d = doc::Drawing::new_();
  // 0x51 is also the handle of a drawn circle: that kept record has to move, 0x50 stays.
  d.model.insert(doc::Entity{doc::Handle(0x51), {}, doc::Circle{{0, 0, 0}, 1}});
  doc::RawDxf& raw = d.raw_mut();
  raw.referenced_entries[doc::Handle(0xC)] = {"NOD", ""};
  raw.root_entries = {{"MYAPP_DATA", doc::Handle(0x50)}, {"MYAPP_MORE", doc::Handle(0x51)}};
  raw.objects = {object(0x50, "XRECORD", {{5, "50"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "kept"}}),
                 object(0x51, "XRECORD", {{5, "51"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "moved"}})};
  auto tags = io::dxf_write::write_document(d, quill_dxf::DwgVersion::AC1032, quill_dxf::DwgVersion::AC1032, false);
  std::map<std::string, std::string> root_entry, handle_of;  // entry name / record text -> handle
  for (const auto& s : quill_dxf::sections(tags)) {
    if (s.name != "OBJECTS") continue;
    auto records = quill_dxf::records(s.tags);
    ASSERT_FALSE(records.empty());
    const auto& root = records.front();
    for (std::size_t i = 0; i + 1 < root.tags.size(); ++i)
      if (root.tags[i].code == 3) root_entry[root.tags[i].value.to_text()] = root.tags[i + 1].value.to_text();
    for (const auto& r : records) {
      std::string h, text;
      for (const auto& t : r.tags) {
        if (t.code == 5) h = t.value.to_text();
        if (t.code == 1) text = t.value.to_text();
      }
      if (r.kind == "XRECORD") handle_of[text] = h;
    }
  }
  EXPECT_EQ(handle_of["kept"], "50");
  EXPECT_EQ(root_entry["MYAPP_DATA"], "50");
  EXPECT_FALSE(handle_of["moved"].empty());
  EXPECT_NE(handle_of["moved"], "51");
  EXPECT_EQ(root_entry["MYAPP_MORE"], handle_of["moved"]);
}
