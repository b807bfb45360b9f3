#include <gtest/gtest.h>

#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"

using namespace doc;

namespace {
Entity annotative(EntityKind kind, std::vector<AnnoScale> scales, std::uint64_t h = 1) {
  Entity e{Handle{h}, Common{}, std::move(kind)};
  e.common.anno_scales = std::move(scales);
  return e;
}
const AnnoScale k1{"1:1", 1, 1}, k20{"1:20", 1, 20}, k50{"1:50", 1, 50}, k100{"1:100", 1, 100};
}  // namespace

TEST(AnnoScaleLists, DefaultAndMetric) {
  const auto all = default_anno_scales();
  ASSERT_EQ(all.size(), 33u);
  EXPECT_EQ(all[0], k1);
  EXPECT_EQ(all[11], k100);
  EXPECT_EQ(all[12], (AnnoScale{"2:1", 2, 1}));
  EXPECT_EQ(all[16], (AnnoScale{"100:1", 100, 1}));
  EXPECT_EQ(all[17], (AnnoScale{"1/128\" = 1'-0\"", 0.0078125, 12}));
  EXPECT_EQ(all[29], (AnnoScale{"1-1/2\" = 1'-0\"", 1.5, 12}));
  EXPECT_EQ(all[32], (AnnoScale{"1'-0\" = 1'-0\"", 12, 12}));
  const auto metric = metric_anno_scales();
  ASSERT_EQ(metric.size(), 17u);
  EXPECT_TRUE(std::equal(metric.begin(), metric.end(), all.begin()));
}

TEST(AnnoScale, CurrentScale) {
  struct Case {
    const char* what;
    std::optional<HeaderValue> cannoscale;
    std::vector<AnnoScale> scales;
    AnnoScale want;
  };
  const Case cases[] = {
      {"no header, default list", std::nullopt, default_anno_scales(), k1},
      {"no header, empty list", std::nullopt, {}, k1},
      {"trimmed name", HeaderValue(" 1:50 "), default_anno_scales(), k50},
      {"stored spelling wins", HeaderValue("DETAIL"), {{"Detail", 1, 5}}, {"Detail", 1, 5}},
      {"unusable match is not skipped", HeaderValue("1:50"), {{"1:50", 0, 50}, k50}, k1},
      {"numbers are not texts", HeaderValue(std::int64_t{50}), default_anno_scales(), k1},
      {"unknown name", HeaderValue("1:050"), default_anno_scales(), k1},
  };
  for (const auto& c : cases) {
    Drawing d = Drawing::new_();
    d.anno_scales = c.scales;
    if (c.cannoscale) d.header.set("CANNOSCALE", *c.cannoscale);
    EXPECT_EQ(d.current_annotation_scale(), c.want) << c.what;
  }
}

TEST(AnnoScale, StyleAnnotative) {
  Drawing d = Drawing::new_();
  TextStyle ts = TextStyle::standard();
  ts.name = "Anno";
  ts.annotative = true;
  d.text_styles.push_back(ts);
  auto b = std::make_shared<Block>(Block::new_("Tag"));
  b->annotative = true;
  d.blocks["Tag"] = b;
  DimStyle ds = DimStyle::standard();
  ds.name = "AnnoDim";
  ds.annotative = true;
  d.dim_styles.push_back(ds);
  MLeaderStyle ms = MLeaderStyle::standard();
  ms.name = "AnnoLeader";
  ms.annotative = true;
  d.mleader_styles.push_back(ms);

  Text t;
  t.style = "anno";
  MText mt;
  mt.style = "ANNO";
  Insert ins;
  ins.block = "TAG";
  Dimension dim;
  dim.style = "annodim";
  MLeader ml;
  ml.style = "annoleader";
  Attrib att;
  att.text.style = "Anno";
  struct Case {
    const char* what;
    EntityKind kind;
    bool want;
  };
  const Case cases[] = {
      {"text", t, true},         {"mtext", mt, true},     {"insert", ins, true},
      {"dimension", dim, true},  {"mleader", ml, true},   {"attdef never", att, false},
      {"plain text", Text{}, false}, {"missing block", Insert{}, false}, {"line", Line{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(d.style_annotative(Entity{Handle{1}, Common{}, c.kind}), c.want) << c.what;

  struct HatchCase {
    std::optional<HeaderValue> v;
    bool want;
  };
  const HatchCase hatch_cases[] = {
      {std::nullopt, false},         {HeaderValue(std::int64_t{1}), true}, {HeaderValue(0.6), true},
      {HeaderValue(0.4), false},     {HeaderValue("1"), true},             {HeaderValue("yes"), false},
      {HeaderValue(std::int64_t{0}), false},
  };
  for (const auto& c : hatch_cases) {
    Drawing hd = Drawing::new_();
    if (c.v) hd.header.set("HPANNOTATIVE", *c.v);
    EXPECT_EQ(hd.style_annotative(Entity{Handle{1}, Common{}, Hatch{}}), c.want);
  }
}

TEST(AnnoScale, Visibility) {
  using K = AnnoVisibility::Kind;
  struct Case {
    const char* what;
    std::string current;
    std::optional<HeaderValue> all_visible;
    std::vector<AnnoScale> supports;
    AnnoVisibility want;
  };
  const Case cases[] = {
      {"matching scale", "1:50", std::nullopt, {k1, k50}, {K::Shown, 50}},
      {"no match: first listed", "1:20", std::nullopt, {k1, k50}, {K::Shown, 1}},
      {"no match, all hidden", "1:20", HeaderValue(std::int64_t{0}), {k1, k50}, {K::Hidden, 1}},
      {"no match, all shown", "1:50", HeaderValue(std::int64_t{1}), {k100}, {K::Shown, 100}},
      {"text zero hides", "1:50", HeaderValue("0"), {k100}, {K::Hidden, 1}},
      {"ratio within a billionth", "1:50", std::nullopt, {{"x", 1, 50.00000001}}, {K::Shown, 50}},
      {"matched by ratio, not name", "2:100", std::nullopt, {k50}, {K::Shown, 50}},
      {"not annotative", "1:50", std::nullopt, {}, {K::NotAnnotative, 1}},
  };
  for (const auto& c : cases) {
    Drawing d = Drawing::new_();
    d.anno_scales.push_back({"2:100", 2, 100});
    d.header.set("CANNOSCALE", HeaderValue(c.current));
    if (c.all_visible) d.header.set("ANNOALLVISIBLE", *c.all_visible);
    const Entity e = annotative(Text{}, c.supports, 1);
    d.model.insert(e);
    EXPECT_EQ(d.annotative_visibility(e), c.want) << c.what;
  }
}

TEST(AnnoScale, VisibilityOnLayoutsAndForOtherKinds) {
  using K = AnnoVisibility::Kind;
  Drawing d = Drawing::new_();
  d.header.set("CANNOSCALE", HeaderValue("1:20"));
  d.header.set("ANNOALLVISIBLE", HeaderValue(std::int64_t{0}));
  const Entity on_paper = annotative(Text{}, {k50}, 7);
  d.layouts[0].entities.insert(on_paper);
  EXPECT_EQ(d.annotative_visibility(on_paper), (AnnoVisibility{K::Shown, 1}));
  // In no space at all (a block member): decided by the current scale.
  EXPECT_EQ(d.annotative_visibility(annotative(Text{}, {k50}, 8)), (AnnoVisibility{K::Hidden, 1}));
  EXPECT_EQ(d.annotative_visibility(annotative(Attrib{}, {k50})).kind, K::NotAnnotative);
  EXPECT_EQ(d.annotative_visibility(annotative(Leader{}, {k50})).kind, K::NotAnnotative);
}

TEST(AnnoScale, ScaledEntity) {
  Text t;
  t.height = 2.5;
  t.insert = {3, 4, 0};
  t.rotation = 0.5;
  auto st = std::get<Text>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, t}, 50).kind);
  EXPECT_EQ(st.height, 125.0);
  EXPECT_EQ(st.insert, t.insert);
  EXPECT_EQ(st.rotation, 0.5);

  Insert ins;
  ins.insert = {10, 10, 0};
  ins.scale = {1, 2, 1};
  Attrib a;
  a.text.insert = {12, 10, 0};
  a.text.height = 2.5;
  ins.attribs.push_back(a);
  auto si = std::get<Insert>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, ins}, 2).kind);
  EXPECT_EQ(si.scale, (Vec3{2, 4, 2}));
  EXPECT_EQ(si.attribs[0].text.insert, (Vec3{14, 10, 0}));
  EXPECT_EQ(si.attribs[0].text.height, 5.0);

  MLeader ml;
  ml.leaders = {{{-5, -5, 0}, {0, 0, 0}}};
  ml.text = MText{};
  ml.text->insert = {5, 1, 0};
  ml.text->height = 2.5;
  ml.arrow_size = 1;
  ml.dogleg = 2;
  auto sm = std::get<MLeader>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, ml}, 10).kind);
  EXPECT_EQ(sm.text->insert, (Vec3{50, 10, 0}));
  EXPECT_EQ(sm.text->height, 25.0);
  EXPECT_EQ(sm.leaders, ml.leaders);
  EXPECT_EQ(sm.landing, ml.landing);
  EXPECT_EQ(sm.arrow_size, 10.0);
  EXPECT_EQ(sm.dogleg, 20.0);

  Hatch solid, pattern;
  solid.solid = true;
  EXPECT_EQ(std::get<Hatch>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, solid}, 100).kind).scale, 1.0);
  EXPECT_EQ(std::get<Hatch>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, pattern}, 100).kind).scale, 100.0);

  Dimension dim;
  dim.overrides["scale"] = 2.0;
  dim.block = "*D1";
  auto sd = std::get<Dimension>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, dim}, 50).kind);
  EXPECT_EQ(sd.overrides.at("scale"), 50.0);
  EXPECT_FALSE(sd.block);

  for (double bad : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(std::get<Text>(annoscale::scaled_entity(Entity{Handle{1}, Common{}, t}, bad).kind).height, 2.5);
  }
  for (const EntityKind& k : {EntityKind{Circle{{1, 2, 0}, 3}}, EntityKind{Attrib{}}, EntityKind{Table{}}}) {
    const Entity e{Handle{1}, Common{}, k};
    EXPECT_EQ(annoscale::scaled_entity(e, 7), e);
  }
}

TEST(AnnoScale, SetAnnotative) {
  const AnnoScale s50{"1:50", 1, 50}, s100{"1:100", 1, 100};
  Entity line{Handle{1}, {}, Line{}};
  annoscale::set_annotative(line, true, s50);
  EXPECT_TRUE(line.common.anno_scales.empty());
  Entity text{Handle{2}, {}, Text{}};
  annoscale::set_annotative(text, true, s50);
  annoscale::set_annotative(text, true, s100);
  EXPECT_EQ(text.common.anno_scales, std::vector<AnnoScale>{s50});
  annoscale::set_annotative(text, false, s100);
  EXPECT_TRUE(text.common.anno_scales.empty());
}
