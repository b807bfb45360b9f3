#pragma once
// Object snap of a space and through the viewports of a paper layout, and the cursor snap pipeline
// that shapes each cursor position while a point is awaited: object snap, grid snap and ortho.
#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/pick.hpp"
#include "engine/prompt.hpp"
#include "engine/snap/records.hpp"
#include "engine/snap/tracking.hpp"
#include "engine/spatial.hpp"

namespace engine {

class Session;
struct Settings;

// One viewport of a layout under the aperture.
struct ViewportWindow {
  const doc::Viewport* viewport = nullptr;
  doc::Handle handle;
  double scale = 1.0;
  geom::Extents model_window;
  geom::Extents paper_rect;
};

// The space's own snap, and in a paper layout model space seen through each viewport under the aperture.
SnapHit find_object_snap(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index, double x, double y,
                         double aperture, std::uint32_t modes, std::optional<geom::Vec2> from, bool allow_deferred);
std::vector<ViewportWindow> layout_viewports_under(const doc::Drawing& drawing, const doc::EntityStore& store,
                                                   const geom::Extents& box);
geom::Vec2 paper_to_model(const doc::Viewport& vp, geom::Vec2 p);

struct CursorSnapInput {
  std::optional<geom::Vec2> base_point;
  double aperture = 0.0;
  double tracking_tolerance = 0.0;
  double time = 0.0;
  bool allow_deferred = false;
  bool no_ortho = false;
  bool shift_held = false;
};

// The cursor input a prompt asks for: its base point, and no ortho at a window's opposite corner.
CursorSnapInput cursor_input_for(const Prompt& prompt);

struct CursorSnap {
  SnapHit object_snap;  // without its curve list
  std::optional<TrackingHit> tracking;
  geom::Vec2 point;
  bool acquisition_pending = false;
};

// The point a command receives for a cursor position: object snap first, then grid snap, tracking and
// ortho. Advances the session's tracking acquisition.
CursorSnap snap_cursor(Session& session, double x, double y, const CursorSnapInput& in);

namespace snap {

struct GridFrame {
  geom::Vec2 base;
  double angle = 0.0;
};
GridFrame grid_frame(const doc::Drawing& drawing, SpaceName space);
geom::Vec2 isometric(geom::Vec2 p, double spacing, geom::Vec2 base, double angle);
geom::Vec2 rectangular(geom::Vec2 p, geom::Vec2 spacing, geom::Vec2 base, double angle);
geom::Vec2 ortho_step(const Settings& settings, double ucs_angle, geom::Vec2 base, geom::Vec2 point);
// One object snap at a point for a mode mask (no curve list).
SnapHit search_at(const doc::Drawing& drawing, SpaceName space, double x, double y, double aperture,
                  std::uint32_t modes, std::optional<geom::Vec2> from, bool allow_deferred);
// Every candidate at a point, the best first, then one per mode by distance (Tab cycling).
std::vector<SnapHit> candidates_at(const doc::Drawing& drawing, SpaceName space, double x, double y, double aperture,
                                   std::uint32_t modes, std::optional<geom::Vec2> from, bool allow_deferred);

}  // namespace snap
}  // namespace engine
