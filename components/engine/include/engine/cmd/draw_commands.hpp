#pragma once
// The interactive draw commands, built by their catalogue rows.
#include <memory>

#include "engine/command.hpp"

namespace engine::cmd {

std::unique_ptr<Command> make_circle_command();
// CIRCLE started in one construction: 'd' center and diameter, '2' two points, '3' three points.
std::unique_ptr<Command> make_circle_variant_command(char form);
std::unique_ptr<Command> make_point_command(bool multiple);
std::unique_ptr<Command> make_donut_command();
std::unique_ptr<Command> make_ray_command();
std::unique_ptr<Command> make_solid_command();
std::unique_ptr<Command> make_pline_command();
std::unique_ptr<Command> make_arc_command();
// ARC continued tangentially from the last line or arc.
std::unique_ptr<Command> make_arc_continue_command();
std::unique_ptr<Command> make_polygon_command();
std::unique_ptr<Command> make_rectang_command();
std::unique_ptr<Command> make_spline_command();
std::unique_ptr<Command> make_xline_command();
std::unique_ptr<Command> make_wipeout_command();
// CENTERMARK (mark) or CENTERLINE.
std::unique_ptr<Command> make_center_command(bool mark);
// ELLIPSE; with `arc` it asks for the start and end of an elliptical arc once the ellipse is known.
std::unique_ptr<Command> make_ellipse_command(bool arc);

}  // namespace engine::cmd
