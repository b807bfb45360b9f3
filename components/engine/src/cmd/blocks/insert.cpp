#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

using Json = nlohmann::ordered_json;

// The definition's text placed by the reference's transform.
doc::Attrib placed_attribute(const doc::Attrib& def, const geom::Affine2& m) {
  doc::Attrib a;
  a.tag = def.tag;
  doc::EntityKind k = def.text;
  doc::transform(k, m);
  a.text = std::holds_alternative<doc::Text>(k) ? std::get<doc::Text>(k) : def.text;
  if (def.multiline) a.multiline = doc::MultilineAttrib::transformed(*def.multiline, m);
  a.invisible = def.invisible;
  a.modes.lock_position = def.modes.lock_position;
  return a;
}

}  // namespace

std::optional<std::string> attrib_value_arg(const Json& values, std::string_view tag) {
  if (!values.is_object()) return std::nullopt;
  auto it = values.find(std::string(tag));
  if (it == values.end()) {
    // Keys in ascending byte order: the first that folds to the tag wins.
    for (auto i = values.begin(); i != values.end(); ++i)
      if (doc::iequals(i.key(), tag) && (it == values.end() || i.key() < it.key())) it = i;
  }
  if (it == values.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
  if (it->is_number()) return it->dump();
  return std::nullopt;
}

void set_text(doc::Text& text, std::string value) {
  if (text.value == value) return;
  text.value = std::move(value);
  if (!text.align_pt) return;
  using H = doc::HAlign;
  const bool by_align = text.halign == H::Center || text.halign == H::Right || text.halign == H::Middle ||
                        (text.halign == H::Left && text.valign != doc::VAlign::Baseline);
  if (by_align) {
    text.insert.x = text.align_pt->x;
    text.insert.y = text.align_pt->y;
  }
}

doc::Insert new_reference(const doc::Block& block, geom::Vec2 at, geom::Vec3 scale, double rotation,
                          std::optional<geom::Vec2> base) {
  doc::Insert ins;
  ins.block = block.name;
  ins.scale = scale;
  ins.rotation = rotation;
  geom::Vec2 p = at;
  if (base) {
    const geom::Vec2 v{(base->x - block.base.x) * scale.x, (base->y - block.base.y) * scale.y};
    const double c = std::cos(rotation), s = std::sin(rotation);
    p = {at.x - (v.x * c - v.y * s), at.y - (v.x * s + v.y * c)};
  }
  ins.insert = geom::Vec3{p.x, p.y, 0.0};
  return ins;
}

CmdResult<doc::Handle> insert_block_reference(Session& session, std::string_view name, geom::Vec2 at,
                                              geom::Vec3 scale, double rotation, std::optional<geom::Vec2> base,
                                              const Json& attribs, InsertGrid grid) {
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  auto block = d->drawing->block(name);
  if (!block) return std::unexpected(CommandError::message("Block \"" + std::string(name) + "\" not found."));
  doc::Insert ins = new_reference(*block, at, scale, rotation, base);
  ins.cols = grid.cols;
  ins.rows = grid.rows;
  ins.col_spacing = grid.col_spacing;
  ins.row_spacing = grid.row_spacing;
  const geom::Affine2 m = doc::Insert::matrix(ins, {block->base.x, block->base.y});
  for (const auto& e : block->entities) {
    const auto* def = std::get_if<doc::Attrib>(&e->kind);
    if (!def || def->constant) continue;
    doc::Attrib a = placed_attribute(*def, m);
    a.text.value = attrib_value_arg(attribs, def->tag).value_or(def->text.value);
    ins.attribs.push_back(std::move(a));
  }
  return cmd::add_with_current_props(session, std::move(ins));
}

doc::Insert synced_reference(const doc::Insert& ins, const doc::Block& block) {
  doc::Insert out = ins;
  out.attribs.clear();
  const geom::Affine2 m = doc::Insert::matrix(ins, {block.base.x, block.base.y});
  for (const doc::Attrib* def : attribute_definitions(block)) {
    if (def->constant) continue;
    doc::Attrib a = placed_attribute(*def, m);
    a.text.value = def->text.value;
    for (const auto& old : ins.attribs)
      if (doc::iequals(old.tag, def->tag)) {
        a.text.value = old.text.value;
        break;
      }
    out.attribs.push_back(std::move(a));
  }
  return out;
}

CmdResult<Json> insert_op(Session& session, const Json& args_in, std::string_view op, InsertGrid grid) {
  Json args = args_in.is_object() ? args_in : Json::object();
  if (args.contains("file"))
    return std::unexpected(CommandError::message("inserting a block from a file is not available yet"));
  bool explode = ops::arg_bool(args, "explode", false);
  if (auto it = args.find("name"); it != args.end() && it->is_string()) {
    std::string n(doc::trim(it->get<std::string>()));
    if (!n.empty() && n.front() == '*') {
      n = std::string(doc::trim(std::string_view(n).substr(1)));
      explode = true;
    }
    *it = n;
  }
  auto name = ops::arg_str(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params(op, "`name` is required"));
  auto at = ops::required_point(op, args, "at");
  if (!at) return std::unexpected(at.error());
  double sx = 1.0, sy = 1.0;
  if (auto it = args.find("scale"); it != args.end()) {
    if (it->is_array()) {
      auto p = ops::json_point(*it);
      if (!p) return std::unexpected(CommandError::invalid_params(op, "`scale` must be a number or [x, y]"));
      sx = p->x;
      sy = p->y;
    } else if (it->is_number()) {
      const double v = it->get<double>();
      sx = sy = std::isfinite(v) ? v : 1.0;
    }
  }
  if (sx == 0.0 || sy == 0.0) return std::unexpected(CommandError::invalid_params(op, "scale cannot be 0"));
  const double rotation = ops::arg_number(args, "rotation", 0.0) * std::numbers::pi / 180.0;
  const Json attribs = args.contains("attribs") && args["attribs"].is_object() ? args["attribs"] : Json::object();
  std::optional<geom::Vec2> base;
  if (args.contains("basePoint")) base = ops::json_point(args["basePoint"]);
  auto h = insert_block_reference(session, *name, *at, {sx, sy, sx}, rotation, base, attribs, grid);
  if (!h) return std::unexpected(h.error());
  if (op == "insert" && explode) {
    const CatalogEntry* row = catalog::find("explode");
    if (!row) return std::unexpected(CommandError::unknown_command("explode"));
    return row->run(session, Json{{"handles", Json::array({h->to_hex()})}});
  }
  Json result = ops::handle_result(*h);
  auto ent = session.current()->drawing->entity(*h);
  const auto& made = std::get<doc::Insert>(ent->kind).attribs;
  Json unknown = Json::array();
  for (auto it = attribs.begin(); it != attribs.end(); ++it)
    if (std::none_of(made.begin(), made.end(), [&](const doc::Attrib& a) { return doc::iequals(a.tag, it.key()); }))
      unknown.push_back(it.key());
  if (!unknown.empty()) {
    std::sort(unknown.begin(), unknown.end());
    result["unknownTags"] = std::move(unknown);
  }
  return result;
}

}  // namespace engine::blocks
