// The annotation-scale record: written only when there is something to keep, read strictly, applied
// item by item, and carried through a DXF save and reopening.
#include <gtest/gtest.h>

#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"
#include "io/payload_annotation.hpp"

namespace {

doc::Drawing annotated() {
  doc::Drawing d = doc::Drawing::new_();
  auto tag = std::make_shared<doc::Block>();
  tag->name = "Tag";
  tag->annotative = true;
  d.blocks.emplace("Tag", tag);
  doc::Entity text{doc::Handle(0x2F), {}, doc::Text{}};
  text.common.anno_scales = {{"1:1", 1, 1}, {"1:50", 1, 50}};
  d.model.insert(text);
  doc::Entity line{doc::Handle(0x30), {}, doc::Line{}};
  line.common.anno_scales = {{"1:1", 1, 1}};  // not an annotative kind: not carried
  d.model.insert(line);
  return d;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string s;
  for (const auto& t : texts) s += t;
  return s;
}

}  // namespace

TEST(PayloadAnnotation, Written) {
  EXPECT_FALSE(io::payload::annotation_record(doc::Drawing::new_()));
  auto texts = io::payload::annotation_record(annotated());
  ASSERT_TRUE(texts);
  EXPECT_EQ(joined(*texts),
            R"({"version":1,"cannoscale":"1:1","annoallvisible":1,"blocks":["Tag"],"objects":[{"handle":"2F","scales":)"
            R"([{"name":"1:1","paperUnits":1.0,"drawingUnits":1.0},{"name":"1:50","paperUnits":1.0,"drawingUnits":50.0}]}]})");
  doc::Drawing hidden = doc::Drawing::new_();
  hidden.header.set("ANNOALLVISIBLE", doc::HeaderValue(std::int64_t{0}));
  EXPECT_TRUE(io::payload::annotation_record(hidden));
}

TEST(PayloadAnnotation, ReadAndApplied) {
  for (const char* bad : {R"({"version":2})", R"({"version":1,"version":1})", R"({"version":1} x)",
                          R"({"version":1,"objects":[{"handle":"2F"}]})", R"({"version":1,"blocks":[3]})", "{"})
    EXPECT_FALSE(io::payload::read_annotation(bad)) << bad;
  doc::Drawing d = annotated();
  for (auto& [name, b] : d.blocks) {
    auto copy = std::make_shared<doc::Block>(*b);
    copy->annotative = false;
    b = copy;
  }
  auto p = io::payload::read_annotation(
      R"({"objects":[{"scales":[{"name":"A","paperUnits":1,"drawingUnits":2},{"name":"a","paperUnits":1,"drawingUnits":3},)"
      R"({"name":" ","paperUnits":1,"drawingUnits":2},{"name":"Z","paperUnits":0,"drawingUnits":2}],"handle":"2F"},)"
      R"({"handle":"30","scales":[]},{"handle":"zz","scales":[]}],"version":1,"cannoscale":"   ","annoallvisible":5,)"
      R"("blocks":["TAG","none"]})");
  ASSERT_TRUE(p);
  const std::string scale_before = d.header.text_or("CANNOSCALE", "unset");
  io::payload::apply_annotation(d, *p);
  EXPECT_EQ(d.model.get(doc::Handle(0x2F))->common.anno_scales, (std::vector<doc::AnnoScale>{{"A", 1, 2}}));
  EXPECT_EQ(d.model.get(doc::Handle(0x30))->common.anno_scales.size(), 1u);  // a line keeps its list
  EXPECT_TRUE(d.block("Tag")->annotative);
  EXPECT_EQ(d.header.int_or("ANNOALLVISIBLE", 0), 1);
  EXPECT_EQ(d.header.text_or("CANNOSCALE", "unset"), scale_before);  // a blank name is not taken
}

TEST(PayloadAnnotation, SavedAndReopened) {
  doc::Drawing d = annotated();
  d.header.set("CANNOSCALE", doc::HeaderValue(std::string("1:50")));
  for (bool binary : {false, true}) {
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->model.get(doc::Handle(0x2F))->common.anno_scales, d.model.get(doc::Handle(0x2F))->common.anno_scales);
    EXPECT_TRUE(back->model.get(doc::Handle(0x30))->common.anno_scales.empty());
    ASSERT_TRUE(back->block("Tag"));
    EXPECT_TRUE(back->block("Tag")->annotative);
    EXPECT_EQ(back->header.text_or("CANNOSCALE", ""), "1:50");
    // The record is read into the model, not kept beside it.
    auto again = io::dxf_bytes(*back, quill_dxf::DwgVersion::AC1032, false);
    EXPECT_EQ(again.find("VELLMORE_ANNOTATION"), again.rfind("VELLMORE_ANNOTATION"));
  }
}
