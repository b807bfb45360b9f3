#include "engine/cmd/props/linetype_use.hpp"

#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"

namespace engine::purge {

namespace {

constexpr std::uint64_t kWalkLimit = 5'000'000;

template <class F>
void all_entities(const doc::Drawing& d, F f) {
  std::uint64_t n = 0;
  auto walk = [&](const doc::EntityStore& store) {
    for (const auto& e : store) {
      if (n++ >= kWalkLimit) return false;
      f(*e);
    }
    return true;
  };
  if (!walk(d.model)) return;
  for (const auto& l : d.layouts)
    if (!walk(l.entities)) return;
  for (const auto& [name, b] : d.blocks)
    if (!walk(b->entities)) return;
}

void attribute_linetypes(const std::vector<doc::Attrib>& attribs, std::vector<std::string>& out) {
  for (const auto& a : attribs)
    if (a.props.linetype) out.push_back(*a.props.linetype);
}

}  // namespace

std::vector<std::string> entity_linetype_references(const doc::Entity& e) {
  std::vector<std::string> out;
  if (const auto* i = doc::kind_as<doc::Insert>(e)) attribute_linetypes(i->attribs, out);
  if (const auto* m = doc::kind_as<doc::MLeader>(e); m && m->block) attribute_linetypes(m->block->attribs, out);
  if (const auto* d = doc::kind_as<doc::Dimension>(e))
    for (const auto& [name, value] : d->overrides) {
      const auto key = doc::dimstyle::field_key(name);
      if (!key || (*key != "dimLinetype" && *key != "extLinetype1" && *key != "extLinetype2")) continue;
      if (value.is_string()) out.push_back(value.get<std::string>());
      else if (value.is_number()) out.push_back(value.dump());
    }
  if (const auto* ml = doc::kind_as<doc::MLine>(e))
    for (const auto& el : ml->def.elements) out.push_back(el.linetype);
  return out;
}

std::vector<std::string> linetypes_in_use(const doc::Drawing& d) {
  std::vector<std::string> out;
  all_entities(d, [&](const doc::Entity& e) { out.push_back(e.common.linetype); });
  all_entities(d, [&](const doc::Entity& e) {
    for (auto& n : entity_linetype_references(e)) out.push_back(std::move(n));
  });
  for (const auto& l : d.layers) out.push_back(l.linetype);
  for (const auto& s : d.dim_styles) {
    out.push_back(s.dim_linetype);
    out.push_back(s.ext_linetype1);
    out.push_back(s.ext_linetype2);
  }
  for (const auto& s : d.mline_styles)
    for (const auto& el : s.elements) out.push_back(el.linetype);
  return out;
}

bool linetype_purgeable(std::string_view current, const std::unordered_set<std::string>& in_use, std::string_view name) {
  for (const char* fixed : {"ByLayer", "ByBlock", "Continuous"})
    if (doc::iequals(name, fixed)) return false;
  if (doc::iequals(name, current)) return false;
  return !in_use.contains(doc::ascii_lower(name));
}

std::vector<std::string> unreferenced_linetypes(const doc::Drawing& d) {
  std::unordered_set<std::string> used;
  for (const auto& n : linetypes_in_use(d)) used.insert(doc::ascii_lower(n));
  const std::string current = d.header.text_or("CELTYPE", "ByLayer");
  std::vector<std::string> out;
  for (const auto& lt : d.linetypes)
    if (linetype_purgeable(current, used, lt.name)) out.push_back(lt.name);
  return out;
}

}  // namespace engine::purge
