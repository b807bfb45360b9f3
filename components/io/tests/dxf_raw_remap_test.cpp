#include <gtest/gtest.h>

#include "dxf_test_util.hpp"
#include "io/dxf_raw_remap.hpp"

using namespace io;
using quill_dxf::DxfTag;

namespace {

struct Fixture {
  doc::RawDxf raw;
  dxf_raw::RemapContext ctx;
  Fixture() {
    raw.referenced_entries[doc::Handle(0x10)] = {"LAYER", "WALLS"};
    raw.referenced_entries[doc::Handle(0x11)] = {"LAYER", "GONE"};
    ctx.raw = &raw;
    ctx.kept_object_handles = {"50", "51"};
    ctx.renumbered = {{"50", "2A0"}};
    ctx.identity_handles = {{{"LAYER", "WALLS"}, "77"}};
    ctx.kept_as_is = {"30"};
  }
};

}  // namespace

TEST(DxfRawRemap, Handles) {
  Fixture f;
  struct Case {
    const char* in;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"0050", "2A0"},        // kept object written under a new handle
      {"51", std::nullopt},   // kept object not written again
      {"10", "77"},           // input layer found by its identity
      {"11", std::nullopt},   // input layer that no longer exists
      {"30", "30"},           // entity still in the drawing
      {"31", std::nullopt},   // deleted entity
      {"", "0"},
      {" 0 ", "0"},
      {"xyz", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf_raw::remap_handle(f.ctx, c.in), c.want) << c.in;
  EXPECT_EQ(dxf_raw::remap_tag(f.ctx, {340, "31"}), DxfTag::text(340, "0"));
  EXPECT_EQ(dxf_raw::remap_tag(f.ctx, {40, "1.5"}), DxfTag::real(40, 1.5));
  std::unordered_set<std::string> seen;
  EXPECT_FALSE(dxf_raw::first_seen(seen, "0"));
  EXPECT_TRUE(dxf_raw::first_seen(seen, "1A"));
  EXPECT_FALSE(dxf_raw::first_seen(seen, "1a"));
}

TEST(DxfRawRemap, EmitRecord) {
  Fixture f;
  doc::KeptObject dict{"DICTIONARY",
                       {{5, "50"},
                        {102, "{ACAD_REACTORS"},
                        {330, "31"},
                        {102, "}"},
                        {102, "{ACAD_XDICTIONARY"},
                        {360, "50"},
                        {70, "1"},
                        {102, "}"},
                        {330, "10"},
                        {3, "KEEP"},
                        {350, "50"},
                        {3, "DROP"},
                        {350, "51"},
                        {3, "LONE"},
                        {40, "2"}},
                       doc::Handle(0x50)};
  quill_dxf::DxfTags out;
  dxf_raw::emit_record(f.ctx, dict, out);
  const quill_dxf::DxfTags want{
      DxfTag::text(0, "DICTIONARY"), DxfTag::text(5, "2A0"),
      // The reactors group vanished with its only member; the mixed group is copied tag by tag.
      DxfTag::text(102, "{ACAD_XDICTIONARY"), DxfTag::text(360, "2A0"), DxfTag::integer(70, 1),
      DxfTag::text(102, "}"), DxfTag::text(330, "77"), DxfTag::text(3, "KEEP"), DxfTag::text(350, "2A0"),
      DxfTag::text(3, "LONE"), DxfTag::real(40, 2)};
  EXPECT_EQ(out, want);

  out.clear();
  dxf_raw::emit_handle_group(f.ctx, out, "ACAD_REACTORS", {"30", "31", "10"}, 330);
  EXPECT_EQ(out, (quill_dxf::DxfTags{DxfTag::text(102, "{ACAD_REACTORS"), DxfTag::text(330, "30"),
                                     DxfTag::text(330, "77"), DxfTag::text(102, "}")}));
}

TEST(DxfRawRemap, AppendXdata) {
  Fixture f;
  quill_dxf::DxfTags out;
  dxf_raw::append_xdata(f.ctx,
                        {{1001, "KEEP"}, {1000, "a"}, {1005, "30"}, {1001, " acad "}, {1000, "b"}, {1001, "OTHER"},
                         {1070, "7"}},
                        {"ACAD"}, out);
  EXPECT_EQ(out, (quill_dxf::DxfTags{DxfTag::text(1001, "KEEP"), DxfTag::text(1000, "a"), DxfTag::text(1005, "30"),
                                     DxfTag::text(1001, "OTHER"), DxfTag::integer(1070, 7)}));
}
