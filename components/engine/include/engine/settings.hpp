#pragma once
// The session-level drafting, selection and profile settings that system variables expose.
#include <cstdint>
#include <numbers>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "geom/types.hpp"

namespace engine {

struct Settings {
  std::uint32_t osmode = 4133;
  bool orthomode = false;
  bool polarmode = true;
  double polarang = std::numbers::pi / 2.0;  // radians
  bool gridmode = true;
  bool snapmode = false;
  geom::Vec2 snapunit{0.5, 0.5};
  bool osnaphatch = false;
  geom::Vec2 gridunit{0.5, 0.5};
  std::uint32_t gridmajor = 5;
  std::uint32_t zoomfactor = 60;
  bool measureinit = false;
  bool view_layer_snapshot = true;
  std::uint32_t layer_state_mask = 2047;
  bool dynmode = true;
  std::uint32_t dyndigrip = 31;
  std::uint8_t dyndivis = 1;
  bool dynpi_cartesian = false;
  bool dynpi_absolute = false;
  bool dynprompt = true;
  bool lwdisplay = false;
  bool transparency_display = true;
  std::uint8_t plot_transparency_override = 1;
  bool selection_cycling = false;
  std::uint8_t selection_cycling_display = 2;
  std::uint32_t selectsimilarmode = 130;
  bool otrack = true;
  double pickbox = 3.0;
  double aperture = 10.0;
  bool pickfirst = true;
  bool acadlspasdoc = false;
  bool cmdecho = true;
  bool filedia = true;
  bool pickadd = true;
  bool pickdrag = true;
  std::uint8_t pickstyle = 1;
  double gripsize = 5.0;
  double cursorsize = 5.0;
  std::uint64_t maxarray = 100000;
  bool isodraft = false;
  std::uint8_t isoplane = 0;  // 0 left, 1 top, 2 right
  bool annoallvisible = true;
  bool annoautoscale = false;
  bool qpmode = false;
  bool highlight = true;
  std::uint8_t selectioneffect = 1;
  std::uint8_t selectionpreview = 3;
  std::uint8_t previeweffect = 2;
  std::uint8_t previewfilter = 3;
  std::uint8_t grips = 1;
  std::uint32_t gripobjlimit = 100;
  bool selectionarea = true;
  std::uint8_t windowareacolor = 150;
  std::uint8_t crossingareacolor = 100;
  std::uint8_t selectionareaopacity = 25;
  std::uint32_t polar_flags = 0;
  std::vector<double> polaraddang;
  bool polarsnap = false;
  double polardist = 0.0;
  bool auditctl = false;
  bool attreq = true;
  double ucs_angle = 0.0;  // radians; filled in the snapshot the drafting services hand out, not serialised

  // AUTOSNAP: otrack * 16 + polarmode * 8, or-ed with 37.
  std::uint32_t autosnap() const { return (otrack ? 16u : 0u) | (polarmode ? 8u : 0u) | 37u; }
  std::int64_t selectioncycling_value() const {
    return selection_cycling ? selection_cycling_display : -static_cast<std::int64_t>(selection_cycling_display);
  }

  // The JSON object with the fixed keys in their fixed order.
  nlohmann::ordered_json to_json() const;
};

// "left", "top" or "right".
const char* isoplane_name(std::uint8_t plane);

}  // namespace engine
