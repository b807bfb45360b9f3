// Block references with attributes, polylines, leaders, tolerances and wipeouts: written from the model
// and read back with the same values, in both encodings.
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_round_trip.hpp"

namespace {

struct Item {
  doc::EntityKind kind;
  geom::Vec3 extrusion{0.0, 0.0, 1.0};
};

// Each item as an entity of model space, saved and read again: the same entities come back.
void expect_round_trip(const std::vector<Item>& items) {
  doc::Drawing d = doc::Drawing::new_();
  std::uint64_t handle = 0x100;
  for (const Item& item : items) {
    doc::Entity e{doc::Handle(handle++), {}, item.kind};
    e.common.extrusion = item.extrusion;
    d.model.insert(e);
  }
  for (const auto& diff : io::test::model_round_trip_diffs(d)) ADD_FAILURE() << diff;
}

doc::Attrib attrib(std::string tag, std::string value) {
  doc::Attrib a;
  a.tag = std::move(tag);
  a.text.value = std::move(value);
  a.text.insert = {1, 2, 0};
  a.text.height = 2.5;
  a.text.rotation = 0.25;
  a.text.style = "Standard";
  return a;
}

}  // namespace

TEST(DxfWriteRefs, InsertsComeBackAsWritten) {
  doc::Insert plain;
  plain.block = "DOOR";
  plain.insert = {5, 6, 0};
  plain.scale = {2, 3, 1};
  plain.rotation = 0.7;
  plain.col_spacing = 4;  // a spacing on a single reference is kept
  doc::Attrib with_props = attrib("WIDTH", "900");
  with_props.props.layer = "Tags";
  with_props.props.linetype = "DASHED";
  with_props.invisible = true;
  with_props.modes.lock_position = true;
  plain.attribs = {with_props, attrib("HEIGHT", "2100")};
  doc::Insert array = plain;
  array.attribs.clear();
  array.cols = 3;
  array.rows = 2;
  array.row_spacing = 7;
  // Seen from below: mirrored, kept in world terms.
  doc::Insert mirrored = plain;
  mirrored.scale.x = -2;
  mirrored.rotation = -0.7;
  mirrored.col_spacing = -4;
  doc::Insert tilted = plain;
  tilted.attribs = {attrib("A", "1")};
  expect_round_trip({{plain}, {array}, {mirrored, {0, 0, -1}}, {tilted, {0, 0.6, 0.8}}});
}

TEST(DxfWriteRefs, PolylinesLeadersTolerancesWipeoutsComeBackAsWritten) {
  doc::Polyline3d p3{{{0, 0, 0}, {1, 1, 1}, {2, 0, 3}}, true};
  doc::PolyfaceMesh mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, -2, 3, 4}, {1, 3, 4, 0}}};
  doc::Leader leader{{{0, 0, 0}, {5, 5, 0}, {9, 5, 0}}, false, true, "Notes"};
  doc::Tolerance tol{{3, 4, 0}, {0, 1, 0}, "Standard", "{\\Fgdt;j}%%v0.1"};
  doc::Wipeout rect{{{10, 20}, {30, 25}}};
  doc::Wipeout polygon{{{0, 0}, {4, 0}, {4, 3}, {1, 5}, {0, 0}}};
  expect_round_trip({{p3}, {mesh}, {leader}, {tol}, {rect}, {polygon}});
}
