// What the draw commands serve of the catalogue: their operations, commands and argument texts.
#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/cmd/mledit.hpp"
#include "engine/cmd/mline.hpp"
#include "engine/cmd/revcloud.hpp"
#include "engine/cmd/tangent_circles.hpp"

namespace engine::cmd {

namespace {

using Maker = std::unique_ptr<Command> (*)();

RowBinding row(const char* id, JsonOp op, const char* doc, std::function<std::unique_ptr<Command>()> make = {}) {
  RowBinding b;
  b.id = id;
  b.run = std::move(op);
  b.params_doc = doc;
  if (make)
    b.make_command = [make = std::move(make)](const Session&) -> CmdResult<std::unique_ptr<Command>> {
      return make();
    };
  return b;
}

}  // namespace

std::vector<RowBinding> draw_shape_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(row("pline", pline_op,
                     "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}",
                     make_pline_command));
  rows.push_back(row("circle", circle_op, "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}",
                     make_circle_command));
  rows.push_back(row("circle.cd", circle_variant_op, "{center, diameter}", [] { return make_circle_variant_command('d'); }));
  rows.push_back(row("circle.2p", circle_variant_op, "{p1, p2}", [] { return make_circle_variant_command('2'); }));
  rows.push_back(row("circle.3p", circle_variant_op, "{p1, p2, p3}", [] { return make_circle_variant_command('3'); }));
  rows.push_back(row("circle.ttr", circle_ttr_op, "{h1, p1, h2, p2, radius} (objects and points near the tangents)",
                     [] { return make_tangent_circle_command(false); }));
  rows.push_back(row("circle.ttt", circle_ttt_op, "{h1, p1, h2, p2, h3, p3} (objects and points near the tangents)",
                     [] { return make_tangent_circle_command(true); }));
  rows.push_back(row("arc", arc_op, "{p1, p2, p3} | {center, radius, start, end (degrees)} | {start, center, end}",
                     make_arc_command));
  static const std::pair<const char*, const char*> kArcRows[] = {
      {"arc.sce", "{start, center, end}"},
      {"arc.sca", "{start, center, angle (degrees, + = CCW)}"},
      {"arc.scl", "{start, center, length (chord; negative = major arc)}"},
      {"arc.sea", "{start, end, angle (degrees, + = CCW)}"},
      {"arc.sed", "{start, end, direction (degrees | [dx,dy])}"},
      {"arc.ser", "{start, end, radius (negative = major arc)}"},
      {"arc.cse", "{center, start, end}"},
      {"arc.csa", "{center, start, angle (degrees)}"},
      {"arc.csl", "{center, start, length (chord)}"}};
  for (const auto& [id, doc] : kArcRows) rows.push_back(row(id, arc_variant_op, doc));
  rows.push_back(row("arc.continue", arc_continue_op, "{end, start?, direction? (degrees | [dx,dy])}",
                     make_arc_continue_command));
  rows.push_back(row("polygon", polygon_op,
                     "{sides, center, radius, inscribed?: bool, angle?: deg to a vertex (inscribed) or edge midpoint "
                     "(default: bottom edge horizontal)} | {sides, edge: [[x,y],[x,y]]}",
                     make_polygon_command));
  rows.push_back(row("rectang", rectang_op,
                     "{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth, rotation? (deg), "
                     "fillet?, chamfer?: [d1, d2], width?, elevation?, thickness?, center?: bool (p1 is the centre, "
                     "not a corner; the size spans it evenly)}",
                     make_rectang_command));
  rows.push_back(row("ellipse", ellipse_op,
                     "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | "
                     "diameter, plane?}}",
                     [] { return make_ellipse_command(false); }));
  rows.push_back(row("ellipse.arc", ellipse_arc_op,
                     "{center, major, ratio, start, end (degrees)} | {p1, p2, distance | p3, start, end}",
                     [] { return make_ellipse_command(true); }));
  rows.push_back(row("ellipse.axis", ellipse_axis_op, "{p1, p2, distance | p3}",
                     [] { return make_ellipse_command(false); }));
  rows.push_back(row("point", point_op, "{at: [x,y]} | {points: [...]}", [] { return make_point_command(false); }));
  rows.push_back(row("point.multiple", point_op, "{points: [...]}", [] { return make_point_command(true); }));
  rows.push_back(row("spline", spline_op,
                     "{fit: [[x,y],...], closed?, knots?: chord|sqrt|uniform, startTangent?, endTangent? ([dx,dy]), "
                     "tolerance?} | {control: [...], degree?} | {object: handle|true, handles?} (polyline to spline)",
                     make_spline_command));
  rows.push_back(row("xline", xline_op,
                     "{base, through} | {base, angle (degrees)} | {base, hor|ver: true} | {vertex, start, end} "
                     "(bisect) | {handle, distance, side} | {handle, through} (offset)",
                     make_xline_command));
  rows.push_back(row("wipeout", wipeout_op,
                     "{points: [[x,y],...]} | {handle (closed polyline), erase?: bool} | {frames: on|off|display}",
                     make_wipeout_command));
  rows.push_back(row("centermark", centermark_op, "{handle | handles} (circles/arcs; lines on the CENTER linetype)",
                     [] { return make_center_command(true); }));
  rows.push_back(row("centerline", centerline_op, "{h1, h2} (two lines)", [] { return make_center_command(false); }));
  static const std::tuple<const char*, const char*, revcloud::CloudType> kClouds[] = {
      {"revcloud",
       "{p1, p2} | {points: [...]} | {freehand: [...]} | {handle}, arcLength?, style?: normal|calligraphy, reverse?",
       revcloud::CloudType::Rectangular},
      {"revcloud.polygonal", "{points: [[x,y],...], arcLength?}", revcloud::CloudType::Polygonal},
      {"revcloud.freehand", "{freehand: [[x,y],...], arcLength?}", revcloud::CloudType::Freehand}};
  for (const auto& [id, doc, type] : kClouds) {
    RowBinding b = row(id, revcloud_op, doc);
    b.make_command = [type](const Session& s) -> CmdResult<std::unique_ptr<Command>> {
      return make_revcloud_command(s, type);
    };
    rows.push_back(std::move(b));
  }
  {
    RowBinding b = row("mline", mline_op, "{points, scale?, justification?: top|zero|bottom, style?, closed?}");
    b.make_command = [](const Session& s) -> CmdResult<std::unique_ptr<Command>> { return make_mline_command(s); };
    rows.push_back(std::move(b));
  }
  rows.push_back(row("mlstyle", mlstyle_op,
                     "{} -> styles | {name, description?, elements?: [{offset, color?, linetype?}], fill?: color|false, "
                     "joints?, startCaps?/endCaps?: {line?, outerArc?, innerArcs?, angle? (degrees)}, copyFrom?, "
                     "current? (default true)} | {delete: name} | {name, rename: newName}"));
  rows.push_back(row("mledit", mledit_op,
                     "{tool: cc|oc|mc|ct|ot|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | "
                     "{tool: cs|ca|wa, handle, p1, p2} (handles of multilines; points pick segments and sides)",
                     make_mledit_command));
  rows.push_back(row("ray", ray_op, "{base, through}", make_ray_command));
  rows.push_back(row("donut", donut_op, "{center, inside, outside}", make_donut_command));
  rows.push_back(row("solid", solid_op,
                     "{points: [[x,y],...]} (three or four for the first solid, two more for each next one, chained "
                     "on its last two corners)",
                     make_solid_command));
  return rows;
}

}  // namespace engine::cmd
