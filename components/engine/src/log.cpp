#include "engine/log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <string>

namespace engine {

namespace {

// Passes each line on to standard error with the control characters of its text escaped: log
// lines carry names and texts from drawings, and a crafted file must not steer the terminal.
class EscapingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  EscapingSink() : out_(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string safe = log_safe(std::string_view(msg.payload.data(), msg.payload.size()));
    spdlog::details::log_msg copy = msg;
    copy.payload = safe;
    out_->log(copy);
  }
  void flush_() override { out_->flush(); }
  void set_pattern_(const std::string& pattern) override { out_->set_pattern(pattern); }
  void set_formatter_(std::unique_ptr<spdlog::formatter> f) override { out_->set_formatter(std::move(f)); }

 private:
  std::shared_ptr<spdlog::sinks::sink> out_;
};

}  // namespace

std::string log_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F arrive as C2 80 .. C2 9F.
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80;
    const unsigned code = c1 ? static_cast<unsigned char>(text[i + 1]) : b;
    if (!c1 && b >= 0x20 && b != 0x7F) {
      out += text[i];
      continue;
    }
    if (c1) ++i;
    switch (code) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u{";
        if (code >= 0x10) out += kHex[code >> 4];
        out += kHex[code & 0xF];
        out += '}';
      }
    }
  }
  return out;
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  static std::mutex lock;
  std::lock_guard g(lock);
  const std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  // Standard error, never standard output: the console program prints its results there.
  auto created = std::make_shared<spdlog::logger>(name, std::make_shared<EscapingSink>());
  spdlog::register_logger(created);
  created->set_level(spdlog::level::info);
  return created;
}

}  // namespace engine
