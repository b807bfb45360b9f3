#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

doc::Line seg(double x0, double y0, double x1, double y1) { return {{x0, y0, 0}, {x1, y1, 0}}; }

Json hex(std::initializer_list<doc::Handle> hs) {
  Json a = Json::array();
  for (auto h : hs) a.push_back(h.to_hex());
  return a;
}

const doc::Entity& ent(const Session& s, doc::Handle h) { return *test::drawing(s).entity(h); }

template <class T>
const T& as(const Session& s, doc::Handle h) {
  return std::get<T>(ent(s, h).kind);
}

CmdResult<Json> set(Session& s, std::initializer_list<doc::Handle> hs, Json members) {
  members["handles"] = hex(hs);
  return s.run_command("properties.set", members);
}

std::string error_of(const CmdResult<Json>& r) { return r ? std::string() : r.error().fmt(); }

void lock(Session& s, const char* name) {
  doc::Drawing& d = **s.active_document_mut();
  d.ensure_layer(name);
  for (auto& l : d.layers)
    if (l.name == name) l.locked = true;
}

}  // namespace

TEST(PropertiesSet, FrameCountsLockedAndIgnored) {
  Session s = test::session_with_drawing();
  lock(s, "Locked");
  doc::Common c;
  c.layer = "LOCKED";
  const auto l1 = *s.add_entity_in_space(std::nullopt, c, seg(0, 0, 1, 0));
  const auto l2 = *s.add_entity_in_space(std::nullopt, c, seg(0, 1, 1, 1));
  const auto free = test::add(s, seg(0, 2, 1, 2));
  s.set_selection({free});
  EXPECT_NE(error_of(s.run_command("properties.set", {{"handles", Json::array()}, {"color", 1}})).find("nothing selected"),
            std::string::npos);
  const auto undo = s.current()->undo.size();
  auto r = set(s, {l1, l2}, {{"color", 1}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dump(), R"({"changed":0,"ignored":[],"locked":2,"message":"2 objects were on a locked layer. Nothing was changed."})");
  EXPECT_EQ(s.current()->undo.size(), undo);

  r = set(s, {free, l1, free}, {{"color", 1}, {"colr", 2}, {"style", "Standard"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dump(), R"({"changed":1,"ignored":["colr","style"],"locked":1,"message":"1 object was on a locked layer."})");
  EXPECT_EQ(ent(s, free).common.color, doc::Color::from_index(1));
  EXPECT_NE(error_of(set(s, {free}, {{"style", "Nope"}})).find("text style `Nope` not found"), std::string::npos);

  auto c2 = s.run_command("chprop", {{"handles", hex({free})}, {"ltscale", 2}});
  ASSERT_TRUE(c2);
  EXPECT_EQ(s.current()->undo.back().label, "Change Properties");
  EXPECT_DOUBLE_EQ(ent(s, free).common.ltscale, 2);
  EXPECT_FALSE(set(s, {doc::Handle(0xABCDE)}, {{"color", 1}}));
}

TEST(PropertiesSet, CommonValues) {
  Session s = test::session_with_drawing();
  const auto h = test::add(s, seg(0, 0, 1, 0));
  struct Good {
    Json members;
    std::function<bool(const doc::Common&)> check;
  };
  const Good good[] = {
      {{{"color", 0}}, [](const doc::Common& c) { return c.color == doc::Color::by_block(); }},
      {{{"color", 256}}, [](const doc::Common& c) { return c.color == doc::Color::by_layer(); }},
      {{{"color", 7}}, [](const doc::Common& c) { return c.color == doc::Color::from_index(7); }},
      {{{"transparency", "50%%"}}, [](const doc::Common& c) { return c.transparency == doc::Transparency::from_percent(50); }},
      {{{"transparency", 45.5}}, [](const doc::Common& c) { return c.transparency == doc::Transparency::from_percent(46); }},
      {{{"transparency", " bylayer "}}, [](const doc::Common& c) { return c.transparency == doc::Transparency::by_layer(); }},
      {{{"thickness", -2.5}}, [](const doc::Common& c) { return c.thickness == -2.5; }},
      {{{"lineweight", 0.25}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::hundredths(25); }},
      {{{"lineweight", "0.30 MM"}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::hundredths(30); }},
      {{{"lineweight", 3}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::hundredths(211); }},
      {{{"lineweight", "Default"}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::default_(); }},
      {{{"linetype", "bylayer"}}, [](const doc::Common& c) { return c.linetype == "bylayer"; }},
      {{{"visible", false}}, [](const doc::Common& c) { return !c.visible; }},
  };
  for (const auto& g : good) {
    ASSERT_TRUE(set(s, {h}, g.members)) << g.members;
    EXPECT_TRUE(g.check(ent(s, h).common)) << g.members;
  }
  const std::pair<Json, const char*> bad[] = {
      {{{"color", 257}}, "bad colour"},
      {{{"color", -1}}, "bad colour"},
      {{{"color", 7.0}}, "bad colour"},
      {{{"color", nullptr}}, "bad colour"},
      {{{"transparency", 91}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {{{"transparency", "x"}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {{{"thickness", "3"}}, "thickness must be a finite number"},
      {{{"lineweight", "thick"}}, "bad lineweight"},
      {{{"linetype", "NoSuch"}}, "linetype `NoSuch` is not loaded"},
  };
  for (const auto& [members, message] : bad) EXPECT_NE(error_of(set(s, {h}, members)).find(message), std::string::npos) << members;

  auto r = set(s, {h}, {{"linetype", 5}, {"ltscale", 0}, {"annotative", true}, {"layer", "New"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ignored"], (Json{"annotative", "linetype", "ltscale"}));
  EXPECT_EQ(ent(s, h).common.layer, "New");
  EXPECT_TRUE(test::drawing(s).layer("new"));
}

TEST(PropertiesSet, Geometry) {
  Session s = test::session_with_drawing();
  const auto l = test::add(s, seg(0, 0, 3, 4));
  ASSERT_TRUE(set(s, {l}, {{"length", 10}}));
  test::expect_line(ent(s, l).kind, {0, 0}, {6, 8});
  ASSERT_TRUE(set(s, {l}, {{"angle", 90}, {"length", 10}}));
  test::expect_line(ent(s, l).kind, {0, 0}, {0, 10});
  auto r = set(s, {l}, {{"length", 1e15}, {"start", "nowhere"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ignored"], (Json{"length"}));
  test::expect_line(ent(s, l).kind, {0, 0}, {0, 10});

  const auto c = test::add(s, doc::Circle{{0, 0, 0}, 5});
  ASSERT_TRUE(set(s, {c}, {{"diameter", 10}, {"area", 3.141592653589793}}));
  EXPECT_DOUBLE_EQ(as<doc::Circle>(s, c).radius, 1);
  const auto a = test::add(s, doc::Arc{{0, 0, 0}, 1, 0, 1});
  ASSERT_TRUE(set(s, {a}, {{"startAngle", -90}, {"endAngle", 360}}));
  EXPECT_NEAR(as<doc::Arc>(s, a).start, 4.71238898038469, 1e-12);
  EXPECT_EQ(as<doc::Arc>(s, a).end, 0);

  doc::Insert ins;
  ins.block = "B";
  doc::Attrib at;
  at.text.insert = {1, 0, 0};
  at.text.height = 1;
  ins.attribs.push_back(at);
  const auto i = test::add(s, ins);
  ASSERT_TRUE(set(s, {i}, {{"rotation", 90}}));
  EXPECT_NEAR(as<doc::Insert>(s, i).attribs[0].text.insert.y, 1, 1e-12);
  EXPECT_NEAR(as<doc::Insert>(s, i).attribs[0].text.rotation, 1.5707963267948966, 1e-12);
  ASSERT_TRUE(set(s, {i}, {{"scale", 2}}));
  EXPECT_NEAR(as<doc::Insert>(s, i).attribs[0].text.insert.y, 2, 1e-12);
  EXPECT_DOUBLE_EQ(as<doc::Insert>(s, i).attribs[0].text.height, 2);
  EXPECT_EQ((*set(s, {i}, {{"scale", 0}}))["ignored"], (Json{"scale"}));

  doc::Hatch hatch;
  hatch.pattern = "ANSI31";
  const auto hh = test::add(s, hatch);
  EXPECT_NE(error_of(set(s, {hh, i}, {{"pattern", "zzz"}})).find("unknown pattern ZZZ"), std::string::npos);
  EXPECT_TRUE(set(s, {l}, {{"pattern", "zzz"}}));
  ASSERT_TRUE(set(s, {hh, i}, {{"pattern", "solid"}, {"scale", 3}}));
  EXPECT_TRUE(as<doc::Hatch>(s, hh).solid);
  EXPECT_DOUBLE_EQ(as<doc::Hatch>(s, hh).scale, 3);
  EXPECT_DOUBLE_EQ(as<doc::Insert>(s, i).scale.x, 3);
}

TEST(PropertiesSet, TextsAndMultilineTexts) {
  Session s = test::session_with_drawing();
  doc::Text t;
  t.value = "ABC";
  t.height = 1;
  const auto h = test::add(s, t);
  ASSERT_TRUE(set(s, {h}, {{"justify", "mc"}}));
  const auto& mc = as<doc::Text>(s, h);
  EXPECT_EQ(mc.halign, doc::HAlign::Center);
  EXPECT_EQ(mc.valign, doc::VAlign::Middle);
  ASSERT_TRUE(mc.align_pt);
  EXPECT_EQ(mc.align_pt->xy(), (geom::Vec2{0, 0}));
  ASSERT_TRUE(set(s, {h}, {{"positionX", 10}}));
  EXPECT_EQ(as<doc::Text>(s, h).align_pt->xy(), (geom::Vec2{10, 0}));
  ASSERT_TRUE(set(s, {h}, {{"justify", "Left"}}));
  EXPECT_FALSE(as<doc::Text>(s, h).align_pt);
  EXPECT_EQ(as<doc::Text>(s, h).insert.xy(), (geom::Vec2{10, 0}));
  ASSERT_TRUE(set(s, {h}, {{"justify", "fit"}}));
  ASSERT_TRUE(as<doc::Text>(s, h).align_pt);
  EXPECT_GT(as<doc::Text>(s, h).align_pt->x, 10.5);
  EXPECT_EQ((*set(s, {h}, {{"justify", "BASELINE"}, {"oblique", 85.5}, {"alignmentX", 3}}))["ignored"],
            (Json{"justify", "oblique"}));

  doc::MText m;
  m.height = 1;
  const auto mh = test::add(s, m);
  auto r = set(s, {mh}, {{"text", "a\nb"}, {"lineSpacing", 4.5}, {"lineSpacingDistance", 5},
                         {"lineSpacingStyle", "At Least"}, {"justify", " mc "}});
  ASSERT_TRUE(r);
  EXPECT_EQ(as<doc::MText>(s, mh).contents, "a\\Pb");
  EXPECT_DOUBLE_EQ(as<doc::MText>(s, mh).line_spacing, 3);
  EXPECT_EQ(as<doc::MText>(s, mh).attach, 5);
  EXPECT_EQ((*r)["ignored"], (Json{"lineSpacing"}));
}

TEST(PropertiesSet, DimensionsOverridesAndAffixes) {
  Session s = test::session_with_drawing();
  doc::Dimension dim;
  dim.text_mid = {4, 7, 0};
  dim.block = "*D1";
  dim.overrides["DIMASZ"] = 3.0;
  const auto h = test::add(s, dim);
  EXPECT_NE(error_of(set(s, {h}, {{"textHeight", 0}})).find("`textHeight` must be a positive number"), std::string::npos);
  EXPECT_NE(error_of(set(s, {h}, {{"precision", 2.5}})).find("`precision` must be 0 to 8 decimal places"), std::string::npos);
  EXPECT_NE(error_of(set(s, {h}, {{"DIMLTYPE", "nope"}})).find("linetype `nope` is not loaded"), std::string::npos);

  auto r = set(s, {h}, {{"DIMTXT", 0.25}, {"textHeight", 0.5}, {"arrowSize", 1}, {"dimScale", 2}, {"textPositionX", 10}});
  ASSERT_TRUE(r) << error_of(r);
  const auto& d = as<doc::Dimension>(s, h);
  EXPECT_EQ(d.overrides.at("textHeight"), 0.5);
  EXPECT_EQ(d.overrides.count("DIMASZ"), 0u);
  EXPECT_EQ(d.overrides.at("arrowSize"), 1);
  EXPECT_EQ(d.overrides.at("scale"), 2.0);
  EXPECT_EQ(d.text_mid.xy(), (geom::Vec2{10, 7}));
  EXPECT_TRUE(d.user_text_pos);
  EXPECT_FALSE(d.block);
  EXPECT_TRUE((*r)["ignored"].empty());

  ASSERT_TRUE(set(s, {h}, {{"DIMPOST", "R<> mm"}}));
  ASSERT_TRUE(set(s, {h}, {{"prefix", "D"}}));
  EXPECT_EQ(as<doc::Dimension>(s, h).overrides.at("post"), "D<> mm");
  ASSERT_TRUE(set(s, {h}, {{"prefix", ""}}));
  EXPECT_EQ(as<doc::Dimension>(s, h).overrides.at("post"), " mm");
  ASSERT_TRUE(set(s, {h}, {{"clear", {"suffix", 5}}}));
  EXPECT_EQ(as<doc::Dimension>(s, h).overrides.count("post"), 0u);
}

TEST(PropertiesSet, ColourNeutralBlockCopies) {
  Session s = test::session_with_drawing();
  doc::Drawing& d = **s.active_document_mut();
  auto door = std::make_shared<doc::Block>(doc::Block::new_("Door"));
  doc::Common red;
  red.color = doc::Color::from_index(1);
  door->entities.insert(doc::Entity{doc::Handle(0x5000), red, seg(0, 0, 1, 0)});
  d.blocks.emplace("Door", door);
  auto neutral = std::make_shared<doc::Block>(doc::Block::new_("Plain"));
  doc::Common bb;
  bb.color = doc::Color::by_block();
  neutral->entities.insert(doc::Entity{doc::Handle(0x5001), bb, seg(0, 0, 1, 0)});
  d.blocks.emplace("Plain", neutral);
  d.handle_seed = 0x6000;
  doc::Insert a;
  a.block = "Door";
  const auto r1 = test::add(s, a);
  const auto r2 = test::add(s, a);
  doc::Insert p;
  p.block = "Plain";
  const auto r3 = test::add(s, p);
  ASSERT_TRUE(set(s, {r1, r2, r3}, {{"color", 3}}));
  EXPECT_EQ(as<doc::Insert>(s, r1).block, "Door$QN1");
  EXPECT_EQ(as<doc::Insert>(s, r2).block, "Door$QN2");
  EXPECT_EQ(as<doc::Insert>(s, r3).block, "Plain");
  const auto copy = test::drawing(s).block("Door$QN1");
  ASSERT_TRUE(copy);
  EXPECT_EQ((*copy->entities.begin())->common.color, doc::Color::by_block());
  EXPECT_EQ((*test::drawing(s).block("Door")->entities.begin())->common.color, doc::Color::from_index(1));
  ASSERT_TRUE(set(s, {r1}, {{"color", 4}}));
  EXPECT_EQ(as<doc::Insert>(s, r1).block, "Door$QN1");
}
