#include "engine/file_access.hpp"

#include <fmt/format.h>

namespace engine::file_access {

namespace {
thread_local std::optional<Policy> t_policy;

bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}
}  // namespace

PolicyGuard::PolicyGuard(Policy policy) : previous_(t_policy) { t_policy = std::move(policy); }
PolicyGuard::~PolicyGuard() { t_policy = previous_; }

std::optional<std::string> check_read(std::string_view path) {
  if (!t_policy) return std::nullopt;
  std::error_code ec;
  // Resolved the way the file would be opened: links and ".." followed, so nothing leads out of a root.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (!ec) {
    for (const auto& root : {t_policy->read_root, t_policy->write_root})
      if (root && inside(resolved, *root)) return std::nullopt;
  }
  return fmt::format("automation file access refused: `{}` is outside the automation read and write roots", path);
}

}  // namespace engine::file_access
