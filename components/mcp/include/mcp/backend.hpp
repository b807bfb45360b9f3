#pragma once
// What the tool server asks of the program that does the drawing work.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace mcp_server {

using Json = nlohmann::json;

class Backend {
 public:
  virtual ~Backend() = default;
  // Runs one control method: its reply, or its failure text.
  virtual std::expected<Json, std::string> call(const std::string& method, Json params) = 0;
  // True when the back end drives a program with a window.
  virtual bool has_window() const = 0;
  // Which back end serves the requests, for the instructions.
  virtual std::string describe() const = 0;
};

}  // namespace mcp_server
