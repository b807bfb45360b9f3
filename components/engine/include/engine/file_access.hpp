#pragma once
// Where automation requests may read files: a per-thread policy with a read root and a write root.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::file_access {

struct Policy {
  std::optional<std::filesystem::path> read_root;   // canonical
  std::optional<std::filesystem::path> write_root;  // canonical
};

// Puts a policy in force on the calling thread for the guard's lifetime.
class PolicyGuard {
 public:
  explicit PolicyGuard(Policy policy);
  ~PolicyGuard();
  PolicyGuard(const PolicyGuard&) = delete;
  PolicyGuard& operator=(const PolicyGuard&) = delete;

 private:
  std::optional<Policy> previous_;
};

// None when the path may be read; else the refusal. Without a policy every path passes.
std::optional<std::string> check_read(std::string_view path);

}  // namespace engine::file_access
