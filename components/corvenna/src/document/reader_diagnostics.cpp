#include "corvenna/document/reader_diagnostics.hpp"

#include <limits>

namespace corvenna {

namespace {
constexpr std::size_t kMessageChars = 2000;

void add_saturating(std::uint64_t& n) {
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}
}  // namespace

std::string cut_message(std::string message) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    auto b = static_cast<unsigned char>(message[i]);
    if (b >= 0x80 && b <= 0xBF) continue;
    if (chars == kMessageChars) {
      message.resize(i);
      message += "\xE2\x80\xA6 [message truncated]";
      return message;
    }
    ++chars;
  }
  return message;
}

ReaderDiagnostic ReaderDiagnostic::make(std::string_view code, std::uint8_t severity, std::string message) {
  ReaderDiagnostic d;
  d.code = std::string(code);
  d.message = cut_message(std::move(message));
  d.severity = severity;
  return d;
}

void ReaderDiagnostics::push(ReaderDiagnostic d) {
  if (entries_.size() + 1 < kLimit) {
    entries_.push_back(std::move(d));
    return;
  }
  if (entries_.size() + 1 == kLimit) {
    entries_.push_back(ReaderDiagnostic::make(
        "diagnostic-limit-reached", 5, "Diagnostic limit of 1000 reached; further diagnostics are counted only"));
  }
  add_saturating(dropped_);
}

void ReaderNotes::push_counted(std::string message, std::uint8_t level) {
  if (messages.size() < kLimit) {
    messages.push_back({cut_message(std::move(message)), level});
    return;
  }
  add_saturating(dropped);
  if (level == 3) add_saturating(dropped_errors);
}

}  // namespace corvenna
