#include "engine/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <string>

namespace engine {

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  static std::mutex lock;
  std::lock_guard g(lock);
  const std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  auto created = spdlog::stderr_color_mt(name);
  created->set_level(spdlog::level::info);
  return created;
}

}  // namespace engine
