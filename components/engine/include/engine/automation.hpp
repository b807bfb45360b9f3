#pragma once
// What automation clients may run: the allow-list consulted while an automation request is served.
#include <optional>
#include <string>
#include <string_view>

namespace engine::automation {

// Marks the calling thread as serving an automation request for the guard's lifetime.
class ContextGuard {
 public:
  ContextGuard();
  ~ContextGuard();
  ContextGuard(const ContextGuard&) = delete;
  ContextGuard& operator=(const ContextGuard&) = delete;

 private:
  bool previous_;
};

bool in_automation_context();

// None (allowed) or the refusal text. Outside an automation request nothing is refused.
std::optional<std::string> allow_list(std::string_view id);

}  // namespace engine::automation
