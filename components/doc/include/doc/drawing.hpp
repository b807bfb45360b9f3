#pragma once
// The whole drawing model in memory: header, style tables, model space, paper layouts, block
// definitions, kept input records and the handle seed. A document holds one Drawing value; copies
// (undo steps, background jobs) share every entity store, block and the kept records.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/block.hpp"
#include "doc/dim_style.hpp"
#include "doc/doc_error.hpp"
#include "doc/drawing_records.hpp"
#include "doc/entity.hpp"
#include "doc/header_vars.hpp"
#include "doc/layer.hpp"
#include "doc/layout.hpp"
#include "doc/mleader_style.hpp"
#include "doc/mline_style.hpp"
#include "doc/plotstyle.hpp"
#include "doc/raw_dxf.hpp"
#include "doc/refedit.hpp"
#include "doc/store.hpp"
#include "doc/table_style.hpp"
#include "doc/text_style.hpp"
#include "doc/view_records.hpp"

namespace doc {

// Where an entity lives: model space (no layout name) or the paper space of a layout.
struct Space {
  std::optional<std::string> layout;
  friend bool operator==(const Space&, const Space&) = default;
};

// How an annotative entity is shown at the current annotation scale.
struct AnnoVisibility {
  enum class Kind : std::uint8_t { NotAnnotative, Shown, Hidden };
  Kind kind = Kind::NotAnnotative;
  double factor = 1.0;  // meaningful for Shown
  friend bool operator==(const AnnoVisibility&, const AnnoVisibility&) = default;
};

struct Drawing {
  // Allocation continues here after the largest handle.
  static constexpr std::uint64_t kWrapRegion = 0xFFFFFFFF00000000ULL;

  HeaderVars header;
  std::shared_ptr<const RawDxf> raw = std::make_shared<RawDxf>();
  std::vector<Layer> layers;
  std::vector<Linetype> linetypes;
  std::vector<TextStyle> text_styles;
  std::vector<DimStyle> dim_styles;
  std::vector<MLeaderStyle> mleader_styles;
  std::vector<TableStyle> table_styles;
  std::vector<MLineStyle> mline_styles;
  std::map<std::string, std::shared_ptr<const Block>> blocks;
  EntityStore model;
  std::vector<PaperLayout> layouts;
  std::optional<std::string> active_layout;  // absent: model space
  std::vector<LayerState> layer_states;
  std::vector<ObjectGroup> groups;
  std::vector<PlotStyleTable> plot_style_tables;
  ConstraintSettings constraint_settings;
  std::vector<AnnoScale> anno_scales;
  std::set<Handle> reserved_handles;
  std::set<Handle> hidden;
  std::optional<RefEditState> refedit;
  std::uint64_t handle_seed = 256;
  std::vector<NamedUcs> named_ucs;
  std::vector<NamedView> named_views;
  std::vector<ViewportConfig> viewport_configs;
  // Texts shown to the user after opening.
  std::vector<std::string> notes;
  // Per DXF section name, the records the reader did not convert.
  std::map<std::string, std::uint64_t> skip_counts;

  // Default tables, empty model space, "Layout1" and "Layout2", the default scale list, no header.
  static Drawing new_();
  // As new_(), with the metric header, scales, "ISO-25" current and metric multileader/table styles.
  static Drawing new_metric();

  // Table lookups: the first entry whose name equals the given one ignoring ASCII case.
  const Layer* layer(std::string_view name) const;
  const Linetype* linetype(std::string_view name) const;
  const TextStyle* text_style(std::string_view name) const;
  const DimStyle* dim_style(std::string_view name) const;
  const MLeaderStyle* mleader_style(std::string_view name) const;
  const PaperLayout* layout(std::string_view name) const;
  // The name is trimmed of white space first.
  const AnnoScale* anno_scale(std::string_view name) const;
  // Exact name first, then the first block in name order equal ignoring ASCII case.
  std::shared_ptr<const Block> block(std::string_view name) const;

  // Model space (no name) or the layout named exactly so (letter case counts); null when none.
  const EntityStore* space(std::optional<std::string_view> layout_name) const;
  EntityStore* space_mut(std::optional<std::string_view> layout_name);
  // Searched in model space, then each layout in order; blocks are not searched.
  EntityPtr entity(Handle h) const;
  std::optional<Space> space_of(Handle h) const;
  // The given handles, in order, that name a dimension in model space or a layout.
  std::vector<Handle> dimension_handles(std::span<const Handle> handles) const;

  // Gives the entity a fresh handle and stores it in the space, creating its layer when missing.
  // An unknown layout fails with "no such space <name>" and changes nothing.
  std::expected<Handle, DocError> add_entity(std::optional<std::string_view> layout_name, Common props,
                                             EntityKind kind);
  EntityPtr remove_entity(Handle h);
  // A free handle at or after the seed: held by no store (model space, layouts, blocks), kept
  // record or reserved set, each asked through its index. The seed itself is not changed.
  Handle next_handle() const;
  // Appends a default layer of that name unless one exists; whether it did.
  bool ensure_layer(std::string_view name);
  // prefix + 1, prefix + 2, ...: the first name no block has.
  std::string unused_block_name(std::string_view prefix) const;

  // Shown: visible, on a layer that is neither off nor frozen (a missing layer hides nothing),
  // and not in the hidden set.
  bool entity_shown(const Entity& e) const;
  // Takes part in extents: visible, layer not frozen (off does not matter), not hidden.
  bool counts_for_extents(const Entity& e) const;
  // Applies the edit in place to the entity (made unshared first) in model space or a layout.
  std::expected<void, DocError> modify_entity(Handle h, const std::function<void(Entity&)>& edit);

  // The kept records made unshared for a change.
  RawDxf& raw_mut();

  // Annotation scales: the CANNOSCALE scale, or "1:1" when it is missing or unusable.
  AnnoScale current_annotation_scale() const;
  // Whether the entity is annotative through its style (text/block/dimension/multileader style,
  // HPANNOTATIVE for hatches).
  bool style_annotative(const Entity& e) const;
  AnnoVisibility annotative_visibility(const Entity& e) const;

  // The box of the entities of a space that take part in extents; empty for an unknown layout.
  geom::Extents extents(std::optional<std::string_view> layout_name) const;
};

}  // namespace doc
