#pragma once
// Updates of the names objects refer to: a renamed linetype or text style, a new dimension style,
// merged dimension overrides and dropped dimension geometry blocks. The drawing form finds the
// object in model space or a layout; the store form works on one store (a block's included).
#include <expected>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"

namespace engine::props {

struct TextStyleRename {
  std::string from;
  std::string to;
  void apply(doc::Entity& entity) const;
  void apply(doc::EntityKind& kind) const;
  // Whether `apply` would change the object.
  bool touches(const doc::EntityKind& kind) const;
};

struct DimOverrideUpdate {
  bool replace = false;
  std::map<std::string, nlohmann::json> values;
  std::uint64_t updated = 0;
};

using RefResult = std::expected<void, doc::DocError>;

RefResult rename_linetype_ref(doc::Drawing& drawing, doc::Handle h, std::string_view from, std::string_view to);
bool rename_linetype_ref(doc::EntityStore& store, doc::Handle h, std::string_view from, std::string_view to);
RefResult rename_text_style_ref(doc::Drawing& drawing, doc::Handle h, const TextStyleRename& rename);
bool rename_text_style_ref(doc::EntityStore& store, doc::Handle h, const TextStyleRename& rename);
RefResult set_dim_style(doc::Drawing& drawing, doc::Handle h, std::string_view name);
bool set_dim_style(doc::EntityStore& store, doc::Handle h, std::string_view name);
RefResult apply_dim_overrides(doc::Drawing& drawing, doc::Handle h, DimOverrideUpdate& update);
RefResult invalidate_dim_block(doc::Drawing& drawing, doc::Handle h);
bool invalidate_dim_block(doc::EntityStore& store, doc::Handle h);

}  // namespace engine::props
