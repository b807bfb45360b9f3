#include "engine/aliases.hpp"

#include <mutex>

#include "doc/text_util.hpp"

namespace engine::aliases {

namespace {
struct AliasMap {
  std::mutex lock;
  std::map<std::string, std::string> map;
};
AliasMap& alias_map() {
  static AliasMap m;
  return m;
}
}  // namespace

std::optional<std::string> lookup_user_alias(std::string_view lowered) {
  auto& m = alias_map();
  std::lock_guard g(m.lock);
  auto it = m.map.find(std::string(lowered));
  if (it == m.map.end()) return std::nullopt;
  return it->second;
}

void set_user_aliases(std::map<std::string, std::string> aliases) {
  std::map<std::string, std::string> lowered;
  for (auto& [k, v] : aliases) lowered.emplace(doc::ascii_lower(k), std::move(v));
  auto& m = alias_map();
  std::lock_guard g(m.lock);
  m.map = std::move(lowered);
}

std::map<std::string, std::string> user_aliases() {
  auto& m = alias_map();
  std::lock_guard g(m.lock);
  return m.map;
}

}  // namespace engine::aliases
