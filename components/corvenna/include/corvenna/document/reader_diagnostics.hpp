#pragma once
// What a read of a damaged file lost: structured diagnostics for the caller and plain notes that
// travel with the document. Both are bounded so a file full of faults cannot exhaust memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvenna {

// The message cut shared by notes and diagnostics: more than 2000 characters become the first 2000
// followed by "… [message truncated]"; a character is never split.
std::string cut_message(std::string message);

struct ReaderDiagnostic {
  std::optional<std::uint64_t> offset;  // counted as location_kind says ("file-byte" for DXF)
  std::optional<std::uint64_t> line;    // 1-based line of an ASCII DXF file
  std::optional<std::uint64_t> handle;
  std::string code;  // "record-read-failed", "section-read-failed"...
  std::string message;
  std::optional<std::string> section;
  std::optional<std::string> location_kind;
  std::optional<std::string> record_type;
  std::uint8_t severity = 5;

  static ReaderDiagnostic make(std::string_view code, std::uint8_t severity, std::string message);
};

class ReaderDiagnostics {
 public:
  static constexpr std::size_t kLimit = 1000;
  // Keeps the first 999; the next one is replaced by a "diagnostic-limit-reached" entry and later
  // ones are only counted.
  void push(ReaderDiagnostic d);
  const std::vector<ReaderDiagnostic>& entries() const { return entries_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  std::vector<ReaderDiagnostic> entries_;
  std::uint64_t dropped_ = 0;
};

struct ReaderNote {
  std::string message;
  std::uint8_t level = 0;  // 3 marks an error, 0 an information
};

struct ReaderNotes {
  static constexpr std::size_t kLimit = 1000;
  std::vector<ReaderNote> messages;
  std::uint64_t dropped = 0;
  std::uint64_t dropped_errors = 0;

  void push_counted(std::string message, std::uint8_t level);
};

}  // namespace corvenna
