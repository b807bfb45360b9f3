#pragma once
// A scene: the drawable primitives of model space, a layout or a viewport, in drawing order.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geom/types.hpp"

namespace doc {
struct Drawing;
struct Entity;
struct Color;
struct Lineweight;
struct Attrib;
}  // namespace doc

namespace fonts {
struct TextLayout;
struct GlyphPlacement;
}  // namespace fonts

namespace render::plot_style {
struct PlotStyleContext;
}

namespace render::scene {

enum class PrimKind : std::uint8_t { Stroke, Fill, Mask, Dot, XLine, Image };

struct ScenePrim {
  std::uint64_t owner = 0;  // handle of the top-level entity drawn; 0 inside a viewport
  PrimKind kind = PrimKind::Stroke;
  std::uint8_t ray = 0;     // XLine: 1 ray from the base point, 0 infinite both ways
  std::uint32_t image = 0;
  float width = 0.0f;       // millimetres, 0 = thinnest line
  std::uint32_t first = 0;  // into fill_points for Fill and Mask, else into points
  std::uint32_t count = 0;
  std::uint8_t rgb[3] = {0, 0, 0};
  std::uint8_t transparency = 0;  // percent
  std::uint8_t foreground = 0;    // draw in the medium's foreground colour instead of rgb
};

// The sheet of a paper layout, in paper units with the lower-left corner at the origin.
struct PaperSheet {
  geom::Vec2 printable_min, printable_max;
  double width = 0.0, height = 0.0;
  double mm_per_unit = 25.4;
};

inline constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;
inline constexpr std::uint32_t kNoPrim = 0xFFFFFFFFu;

// One filled glyph of an output-mode scene tied to the character it shows, so that writers can
// emit text a reader can select and search.
struct TextRun {
  geom::Vec2 min, max;  // of the glyph's fill points
  std::shared_ptr<const std::vector<unsigned char>> font;  // the font file's bytes
  std::uint32_t face_index = 0;
  std::size_t fill = 0;
  std::uint32_t code_point = 0;
  std::uint16_t glyph_id = 0;
  geom::Vec2 origin, x_axis, y_axis;  // the em square in output coordinates
  std::uint32_t prim = kNoPrim;       // the Fill primitive drawing it
  std::uint32_t fill_count = 0;
};

struct Scene {
  std::vector<ScenePrim> prims;
  std::vector<geom::Vec2> points;
  std::vector<geom::Vec2> fill_points;  // three per triangle
  std::vector<std::uint32_t> prim_layers;  // output mode: layer table index per primitive
  std::vector<TextRun> text_runs;          // output mode only
  geom::Extents bounds;
  std::uint64_t nested_count = 0;
  bool truncated = false;
  std::optional<PaperSheet> paper;

  // Appends another scene's primitives after this one's (indices rebased) and merges the bounds.
  void append(const Scene& part);
};

struct SceneSettings {
  double chord_tolerance = 0.0;  // output units; 0 or less: derived from the extents of the space
  double pixel_size = 0.0;
  double point_ref_height = 0.0;  // what PDSIZE percentages refer to; 0 or less: the height of the space's extents
  std::shared_ptr<const std::atomic<bool>> cancel;
  std::optional<std::array<double, 4>> view_window;
  std::uint8_t show_text = 1, show_linetypes = 1, show_fills = 1, show_lineweights = 1, show_transparency = 1;
  std::uint64_t budget_limit = 64'000'000;
  // A plot-style table named here applies to every build; without one, plotting a layout uses its page setup's.
  std::optional<std::string> plot_style_table;
};

// The colour handed to every push: foreground marks colour index 7.
struct PrimColor {
  std::uint8_t foreground = 0, red = 255, green = 255, blue = 255, aci = 0;
};

// The state under which one entity is emitted.
struct EmitContext {
  const doc::Drawing* drawing = nullptr;
  geom::Affine2 transform;
  std::uint64_t pick_id = 0;
  std::uint32_t depth = 0;
  std::string_view parent_layer;  // layer of the enclosing block reference; empty at top level
  PrimColor block_color{1, 255, 255, 255, 7};
  float block_width = 0.0f;
  std::string_view block_linetype = "Continuous";
  double ltscale = 1.0;  // drawing-wide factor (LTSCALE) times the enclosing references' factors
  std::span<const std::string> frozen_layers;  // frozen in the current viewport
  bool block_named_style_found = false;  // the named plot style of the enclosing block reference
  std::uint32_t block_named_style = 0;
};

struct SceneBuilder {
  Scene scene;
  const SceneSettings* settings = nullptr;
  std::shared_ptr<std::atomic<std::uint64_t>> budget;
  std::uint64_t budget_limit = 64'000'000;
  double chord_tolerance = 0.01;
  bool output_mode = false;
  std::uint8_t transparency = 0;
  std::uint64_t reserved = 0;
  // Point markers of the build: PDMODE, PDSIZE and the height PDSIZE percentages refer to.
  std::int64_t pdmode = 0;
  double pdsize = 0.0;
  double point_ref_height = 0.0;
  std::shared_ptr<const plot_style::PlotStyleContext> plot_styles;  // the active table, if any
  bool named_style_found = false;  // the current entity's style in a named table
  std::uint32_t named_style = 0;  // points taken from the shared budget in advance and not yet pushed
  std::vector<geom::Vec2> scratch;  // reused point buffer of the emitters
  // The layer found for the last layer name looked up: neighbouring entities mostly share their layer.
  std::string_view cached_layer_name;
  const void* cached_layer = nullptr;
  bool cached_layer_valid = false;

  // Charges n points to the shared budget; false (and truncated set) when refused.
  bool charge(std::uint64_t n);
  void push_stroke(const EmitContext& ctx, PrimColor c, float width, std::span<const geom::Vec2> pts);
  void push_polyline(const EmitContext& ctx, PrimColor c, float width, std::span<const geom::Vec2> pts);
  // Colour and width under the active plot style (unchanged without one).
  PrimColor styled(PrimColor c, float& width) const;
  void push_dot(const EmitContext& ctx, PrimColor c, geom::Vec2 p);
  void push_xline(const EmitContext& ctx, PrimColor c, geom::Vec2 base, geom::Vec2 dir, bool ray);
  // A triangle list (three points per triangle) in entity coordinates.
  void push_fill(std::uint64_t pick_id, PrimColor c, std::span<const geom::Vec2> triangles,
                 const geom::Affine2& transform, PrimKind kind = PrimKind::Fill);
  // Laid-out text in entity coordinates: strokes as polylines, outline glyphs filled (or drawn as
  // contours when fills are off or TEXTFILL is 0); output-mode builds record a text run per glyph.
  void push_text(const EmitContext& ctx, PrimColor c, float width, const fonts::TextLayout& layout);
};

// Draws one entity into the builder; hidden and invisible entities and those on frozen or off layers are skipped.
void emit_entity(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e);

// The text of an entity: TEXT, attribute definitions and (with `attrib` set) one attribute of a
// block reference `e`, laid out in the face of its text style; multiline attributes and their
// definitions are laid out as multiline text.
void emit_text(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e, const doc::Attrib* attrib,
               PrimColor color);

// The scene of model space (no layout) or of the named layout (exact name, then ASCII case ignored),
// built in parallel over the entities with the primitives in drawing order. An unknown layout is an error.
std::expected<Scene, std::string> build(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                        const SceneSettings& settings, bool output_mode);

// The paper sheet of a layout from its page setup, or none when there is no such layout.
std::optional<PaperSheet> layout_paper(const doc::Drawing& drawing, std::string_view layout);

// The triangles (three points each) of a placed outline glyph in glyph units, 1000 to the em; kept
// in a process-wide cache.
std::shared_ptr<const std::vector<geom::Vec2>> glyph_triangles(const fonts::GlyphPlacement& placement,
                                                               const geom::Affine2& glyph_matrix, double tolerance);

// Even-odd triangulation of closed rings into a triangle list (three points per triangle).
void triangulate(std::span<const std::vector<geom::Vec2>> rings, std::vector<geom::Vec2>& out);

// Liang–Barsky: the parameters [t0, t1] of p0 + t·d (t in [0, 1]) inside the box, or none.
std::optional<std::pair<double, double>> clip_segment(geom::Vec2 p0, geom::Vec2 d, const geom::Extents& box);

// A closed clip boundary: at most 4096 cleaned points enclosing some area, with their box.
struct ClipPolygon {
  std::vector<geom::Vec2> points;
  geom::Extents bounds;
  std::vector<geom::Vec2> triangles;  // the inside as counter-clockwise triangles

  // Drops non-finite points and repeats, samples long lists down to 4096 points; none when fewer
  // than three points remain or they enclose no area.
  static std::optional<ClipPolygon> make(std::vector<geom::Vec2> points);
  // The boundary of the viewport's clip entity (found in model space, then the layouts), or none:
  // no clip, a clip naming the viewport itself, a missing entity or one with no closed outline.
  static std::optional<ClipPolygon> from_entity(const doc::Drawing& drawing, std::uint64_t viewport_handle,
                                                std::optional<std::uint64_t> clip_handle);
  // Even-odd inside test, the boundary box included.
  bool contains(geom::Vec2 p) const;
};

// The closed outline of a circle, an ellipse, a closed polyline or a closed spline; none for other entities.
std::optional<std::vector<geom::Vec2>> boundary_points(const doc::Entity& e, double tol);

// The part of a scene inside the clip polygon, appended to `out`.
void append_clipped(Scene& out, const Scene& part, const ClipPolygon& poly);

// The part of a scene inside the rectangle, appended to `out` (strokes split, fills cut, dots kept when inside).
void append_clipped(Scene& out, const Scene& part, const geom::Extents& box);

}  // namespace render::scene
