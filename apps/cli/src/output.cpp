#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/utf8.hpp"

namespace cli {

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

namespace {

int pass_on(int fd, std::string_view bytes) {
  if (bytes.find("Vellmore") != std::string_view::npos && engine::valid_utf8(bytes))
    return write_all(fd, rebrand_output(bytes));
  return write_all(fd, bytes);
}

}  // namespace

std::string rebrand_output(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit = text.find("Vellmore"); hit != std::string_view::npos; hit = text.find("Vellmore", pos)) {
    out.append(text.substr(pos, hit - pos));
    out += "Quenlor";
    pos = hit + 8;
  }
  out.append(text.substr(pos));
  return out;
}

int RebrandWriter::write(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t start = 0;
  int error = 0;
  for (std::size_t nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n', start)) {
    error = pass_on(fd_, std::string_view(pending_).substr(start, nl + 1 - start));
    start = nl + 1;
    if (error != 0) break;
  }
  pending_.erase(0, start);
  return error;
}

int RebrandWriter::flush() {
  std::string taken;
  taken.swap(pending_);
  return taken.empty() ? 0 : pass_on(fd_, taken);
}

void CliOutput::println(std::string_view text) {
  if (stdout_closed_) return;
  std::string line(text);
  line += '\n';
  if (int e = out_.write(line)) note_stdout_error(e);
}

void CliOutput::eprintln(std::string_view text) {
  std::string line(text);
  line += '\n';
  (void)err_.write(line);
}

void CliOutput::print_json(const nlohmann::ordered_json& value, bool compact) { println(json_text(value, compact)); }

void CliOutput::note_stdout_error(int error) {
  if (stdout_closed_) return;
  stdout_closed_ = true;
  if (error == EPIPE) return;
  (void)err_.write(fmt::format("vellmore-cli: can't write to stdout: {}\n", std::error_code(error, std::generic_category()).message()));
  failed_ = true;
}

void CliOutput::flush_out() {
  if (stdout_closed_) return;
  if (int e = out_.flush()) note_stdout_error(e);
}

std::string json_text(const nlohmann::ordered_json& value, bool compact) {
  const nlohmann::json sorted(value);
  return sorted.dump(compact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
