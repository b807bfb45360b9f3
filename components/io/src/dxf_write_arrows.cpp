#include "io/dxf_write_arrows.hpp"

#include <array>

#include "doc/text_util.hpp"
#include "render/arrowheads.hpp"

namespace io::dxf_write {

namespace {

constexpr std::array<std::string_view, 20> kArrowNames{
    "_ClosedFilled", "_ClosedBlank", "_Closed",   "_Dot",      "_DotSmall",    "_DotBlank",    "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",   "_Open30",   "_Origin",      "_Origin2",     "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string_view arrow_kind_name(std::uint8_t kind) { return kArrowNames[kind < kArrowNames.size() ? kind : 0]; }

bool is_arrow_block_name(std::string_view name) {
  for (auto n : kArrowNames) {
    if (doc::iequals(n, name)) return true;
  }
  return false;
}

std::optional<ArrowBlock> arrow_block_name(std::string_view name) {
  std::string_view t = doc::trim(name);
  if (t.empty()) return std::nullopt;
  auto kind = static_cast<std::uint8_t>(render::dim::arrow_kind(t));
  if (kind == 0) {
    std::string_view bare = t;
    while (!bare.empty() && bare.front() == '_') bare.remove_prefix(1);
    std::string lower = doc::ascii_lower(bare);
    if (lower != "closedfilled" && lower != "filled") return std::nullopt;
  }
  bool own = t.front() == '_' && t.size() > 1;
  for (std::size_t i = 1; own && i < t.size(); ++i) own = ascii_alnum(t[i]);
  return ArrowBlock{own ? std::string(t) : std::string(kArrowNames[kind]), kind};
}

std::vector<doc::Entity> arrow_block_entities(std::uint8_t kind) {
  auto g = render::dim::arrow_geometry(static_cast<render::dim::ArrowKind>(kind), {0.0, 0.0}, {1.0, 0.0}, 1.0);
  doc::Common props;
  props.layer = "0";
  props.color = doc::Color::by_block();
  std::vector<doc::Entity> out;
  auto at = [](geom::Vec2 p) { return geom::Vec3{p.x, p.y, 0.0}; };
  for (const auto& outline : g.outlines) {
    for (std::size_t i = 1; i < outline.size(); ++i) {
      out.push_back(doc::Entity{doc::Handle{}, props, doc::Line{at(outline[i - 1]), at(outline[i])}});
    }
  }
  for (std::size_t i = 0; i + 3 <= g.fill.size(); i += 3) {
    doc::Solid solid;
    solid.corners = {at(g.fill[i]), at(g.fill[i + 1]), at(g.fill[i + 2]), at(g.fill[i + 2])};
    out.push_back(doc::Entity{doc::Handle{}, props, solid});
  }
  return out;
}

}  // namespace io::dxf_write
