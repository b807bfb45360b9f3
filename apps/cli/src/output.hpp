#pragma once
// Everything the console program prints goes line by line through two writers that show the base
// product word as the edition's name.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace cli {

// Writes all the bytes to the descriptor, retrying after interruptions; the error number, or 0.
int write_all(int fd, std::string_view bytes);

// "Vellmore" replaced by "Quenlor".
std::string rebrand_output(std::string_view text);

// A writer over standard output (fd 1) or standard error (fd 2) that passes each complete line on
// as soon as it ends, rewritten when it is valid UTF-8.
class RebrandWriter {
 public:
  explicit RebrandWriter(int fd) : fd_(fd) {}
  // The error number of the failed write, or 0.
  int write(std::string_view bytes);
  int flush();

 private:
  int fd_;
  std::string pending_;
};

// The failure of a subcommand: its text follows "error: ".
struct CliError {
  std::string text;
};
using CliResult = std::expected<void, CliError>;

class CliOutput {
 public:
  CliOutput(RebrandWriter& out, RebrandWriter& err) : out_(out), err_(err) {}
  void println(std::string_view text);
  void eprintln(std::string_view text);
  void print_json(const nlohmann::ordered_json& value, bool compact);
  void note_stdout_error(int error);
  void flush_out();
  bool stdout_closed() const { return stdout_closed_; }
  bool failed() const { return failed_; }

 private:
  RebrandWriter& out_;
  RebrandWriter& err_;
  bool stdout_closed_ = false;
  bool failed_ = false;
};

// JSON text with object members in byte order of their keys.
std::string json_text(const nlohmann::ordered_json& value, bool compact);

}  // namespace cli
