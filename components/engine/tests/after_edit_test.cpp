#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/cmd/stretch.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

CatalogEntry row(std::string id, JsonOp run) {
  CatalogEntry e;
  e.id = std::move(id);
  e.title = "Edit";
  e.available = catalog::needs_drawing;
  e.run = std::move(run);
  return e;
}

doc::Line seg(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

}  // namespace

TEST(AfterEdit, ReferenceEditAllowsOnlyTheWorkingSet) {
  Session s = test::session_with_drawing();
  const doc::Handle inside = *s.add_entity_in_space(std::nullopt, {}, seg(0, 0, 1, 0));
  const doc::Handle outside = *s.add_entity_in_space(std::nullopt, {}, seg(0, 1, 1, 1));
  doc::RefEditState state;
  state.block = "Door";
  state.working.push_back({std::nullopt, inside});
  (*s.active_document_mut())->refedit = state;

  const CatalogEntry edit_outside = row("move", [&](Session& s, const Json&) -> CmdResult<Json> {
    if (auto r = s.replace_entity(outside, seg(5, 5, 6, 6)); !r) return std::unexpected(r.error());
    return Json(nullptr);
  });
  const DrawingPtr before = s.current()->drawing;
  auto refused = s.run_entry(edit_outside, "move", nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fmt(),
            "Only the working set can be edited during REFEDIT (REFSET adds objects, REFCLOSE ends the edit).");
  EXPECT_EQ(s.current()->drawing, before);

  const CatalogEntry add_and_edit = row("copy", [&](Session& s, const Json&) -> CmdResult<Json> {
    if (auto r = s.replace_entity(inside, seg(0, 0, 2, 0)); !r) return std::unexpected(r.error());
    auto h = s.add_entity_in_space(std::nullopt, {}, seg(3, 3, 4, 4));
    if (!h) return std::unexpected(h.error());
    return Json(h->to_hex());
  });
  auto ok = s.run_entry(add_and_edit, "copy", nullptr);
  ASSERT_TRUE(ok);
  const auto& working = test::drawing(s).refedit->working;
  ASSERT_EQ(working.size(), 2u);
  EXPECT_EQ(working[1].object.to_hex(), ok->get<std::string>());
}

TEST(AfterEdit, ErasedObjectsLeaveTheirGroups) {
  Session s = test::session_with_drawing();
  const doc::Handle a = *s.add_entity_in_space(std::nullopt, {}, seg(0, 0, 1, 0));
  const doc::Handle b = *s.add_entity_in_space(std::nullopt, {}, seg(0, 1, 1, 1));
  (*s.active_document_mut())->groups.push_back(doc::ObjectGroup{"G", "", {a, b}, true});
  const CatalogEntry erase = row("erase", [&](Session& s, const Json&) -> CmdResult<Json> {
    (*s.active_document_mut())->remove_entity(a);
    return Json(nullptr);
  });
  ASSERT_TRUE(s.run_entry(erase, "erase", nullptr));
  EXPECT_EQ(test::drawing(s).groups.front().members, (std::vector<doc::Handle>{b}));
  // The undo step still knows the group as it was.
  EXPECT_EQ(s.current()->undo.back().drawing->groups.front().members.size(), 2u);
}

TEST(AfterEdit, StretchMovesOnlyThePointsInsideTheRegions) {
  Session s = test::session_with_drawing();
  const doc::Handle l = *s.add_entity_in_space(std::nullopt, {}, seg(0, 0, 10, 0));
  doc::LwPolyline pl;
  pl.vertices = {{{0, 5}}, {{10, 5}}, {{10, 9}}};
  const doc::Handle p = *s.add_entity_in_space(std::nullopt, {}, pl);
  const std::vector<StretchRegion> regions = {{{{9, -1}, {11, 1}}}, {{{9, 8}, {12, 8}, {12, 10}, {9, 10}}}};
  doc::Drawing& d = **s.active_document_mut();
  ASSERT_TRUE(stretch_entity_in_place(d, l, regions, 2, 3));
  ASSERT_TRUE(stretch_entity_in_place(d, p, regions, 2, 3));
  EXPECT_EQ(std::get<doc::Line>(d.model.get(l)->kind).a, (geom::Vec3{0, 0, 0}));
  EXPECT_EQ(std::get<doc::Line>(d.model.get(l)->kind).b, (geom::Vec3{12, 3, 0}));
  const auto& v = std::get<doc::LwPolyline>(d.model.get(p)->kind).vertices;
  EXPECT_EQ(v[1].p, (geom::Vec2{10, 5}));
  EXPECT_EQ(v[2].p, (geom::Vec2{12, 12}));
  auto missing = stretch_entity_in_place(d, doc::Handle(0x999), regions, 1, 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), doc::DocError::no_such_entity(doc::Handle(0x999)));
}

TEST(AfterEdit, FramingATwistedView) {
  geom::Extents box{{0, 0}, {4, 2}};
  auto f = view::fit_extents_twisted(box, std::numbers::pi / 2);
  EXPECT_NEAR(f.width, 2.0, 1e-12);
  EXPECT_NEAR(f.height, 4.0, 1e-12);
  EXPECT_NEAR(f.center.x, 2.0, 1e-12);
  EXPECT_NEAR(f.center.y, 1.0, 1e-12);
}

TEST(AfterEdit, LispRoutinesWithoutTheInterpreter) {
  Session s;
  auto none = s.run_lisp_command(lisp::Nil{}, {}, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), CommandError::no_document());
  EXPECT_FALSE(s.lisp_running);
  s = test::session_with_drawing();
  s.lisp_running = true;
  EXPECT_EQ(s.run_lisp_command(lisp::Nil{}, {}, false).error().fmt(), "a LISP routine is already running");
  s.lisp_running = false;
  auto missing = s.run_lisp_command(lisp::Nil{}, {}, false);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(s.lisp_running);
  EXPECT_EQ(s.lisp_document, s.current()->id);
}
