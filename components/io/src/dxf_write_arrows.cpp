#include "io/dxf_write_arrows.hpp"

#include <array>

#include "doc/text_util.hpp"

namespace io::dxf_write {

namespace {

constexpr std::array<std::string_view, 20> kArrowNames{
    "_ClosedFilled", "_ClosedBlank", "_Closed",   "_Dot",      "_DotSmall",    "_DotBlank",    "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",   "_Open30",   "_Origin",      "_Origin2",     "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

// The arrowhead kind of a name: the table names with or without their leading underscore, any
// case; "Filled" also names the closed filled arrowhead.
std::optional<std::uint8_t> arrow_kind(std::string_view trimmed) {
  std::string_view bare = trimmed;
  while (!bare.empty() && bare.front() == '_') bare.remove_prefix(1);
  if (doc::iequals(bare, "filled")) return 0;
  for (std::size_t k = 0; k < kArrowNames.size(); ++k) {
    if (doc::iequals(bare, kArrowNames[k].substr(1))) return static_cast<std::uint8_t>(k);
  }
  return std::nullopt;
}

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<ArrowBlock> arrow_block_name(std::string_view name) {
  std::string_view t = doc::trim(name);
  if (t.empty()) return std::nullopt;
  auto kind = arrow_kind(t);
  if (!kind) return std::nullopt;
  if (*kind == 0) {
    std::string_view bare = t;
    while (!bare.empty() && bare.front() == '_') bare.remove_prefix(1);
    std::string lower = doc::ascii_lower(bare);
    if (lower != "closedfilled" && lower != "filled") return std::nullopt;
  }
  bool own = t.front() == '_' && t.size() > 1;
  for (std::size_t i = 1; own && i < t.size(); ++i) own = ascii_alnum(t[i]);
  return ArrowBlock{own ? std::string(t) : std::string(kArrowNames[*kind]), *kind};
}

std::expected<std::vector<doc::Entity>, std::string> arrow_block_entities(std::uint8_t) {
  return std::unexpected(std::string("the arrowhead geometry of dimensions is not available yet"));
}

}  // namespace io::dxf_write
