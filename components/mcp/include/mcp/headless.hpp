#pragma once
// The back end that runs control methods in an engine session inside the console program, with
// file access confined to the automation roots.
#include <memory>

#include "engine/file_access.hpp"
#include "engine/session.hpp"
#include "mcp/backend.hpp"

namespace mcp_server {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(engine::Session session, std::shared_ptr<const engine::FileAccessPolicy> policy);

  std::expected<Json, std::string> call(const std::string& method, Json params) override;
  bool has_window() const override { return false; }
  std::string describe() const override { return "headless Vellmore session"; }

  engine::Session& session() { return session_; }

 private:
  std::expected<Json, std::string> handle(const std::string& method, const Json& params);
  Json cmdline_state() const;

  engine::Session session_;
  std::shared_ptr<const engine::FileAccessPolicy> policy_;
};

}  // namespace mcp_server
