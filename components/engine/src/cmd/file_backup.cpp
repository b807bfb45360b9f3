#include "engine/cmd/file_backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/file_access.hpp"
#include "engine/log.hpp"
#include "engine/utf8.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_backups{true};

constexpr std::size_t kHead = 4096;
constexpr std::size_t kTail = 256;
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool dwg_start(std::string_view head) {
  return head.size() >= 6 && head.starts_with("AC") && is_digit(head[2]) && is_digit(head[3]) && is_digit(head[4]) &&
         is_digit(head[5]);
}

std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint64_t le64(const std::uint8_t* b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

bool dwg_whole(std::string_view head, std::uint64_t size) {
  if (size < 256) return false;
  const std::string_view version = head.substr(0, 6);
  if (version == "AC1012" || version == "AC1014" || version == "AC1015") {
    if (head.size() < 25) return false;
    const std::uint32_t records = le32(head, 21);
    if (records == 0 || records > 16 || head.size() < 25 + records * 9) return false;
    std::uint64_t end = 0;
    for (std::uint32_t r = 0; r < records; ++r) {
      const std::size_t at = 25 + r * 9 + 1;
      end = std::max<std::uint64_t>(end, std::uint64_t{le32(head, at)} + le32(head, at + 4));
    }
    return size >= end;
  }
  if (version == "AC1018" || version == "AC1024" || version == "AC1027" || version == "AC1032") {
    if (head.size() < 0x80 + 108) return false;
    std::uint8_t header[108];
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < 108; ++i) {
      seed = seed * 0x343FD + 0x269EC3;
      header[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(head[0x80 + i]) ^ static_cast<std::uint8_t>(seed >> 16));
    }
    if (std::memcmp(header, "AcFssFcAJMB\0\0\0\0\0", 16) != 0) return false;
    const std::uint64_t second = le64(header + 0x34);
    if (second < 256 || second > UINT64_MAX - 108) return false;
    return size >= second + 108;
  }
  return true;
}

}  // namespace

bool backups_enabled() { return g_backups.load(); }
void set_backups_enabled(bool on) { g_backups.store(on); }

fs::path backup_path(const fs::path& target) {
  const std::string name = target.filename().string();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0 && iequals(std::string_view(name).substr(dot + 1), "dwg")) {
    std::string renamed = name;
    const char* bak = "bak";
    for (std::size_t i = 0; i < 3; ++i) {
      const char old = name[dot + 1 + i];
      renamed[dot + 1 + i] = (old >= 'A' && old <= 'Z') ? static_cast<char>(bak[i] - 32) : bak[i];
    }
    return target.parent_path() / renamed;
  }
  return target.parent_path() / (name + ".bak");
}

bool looks_like_drawing(std::string_view head) {
  if (dwg_start(head)) return true;
  if (head.size() >= kBinarySentinel.size() && head.substr(0, kBinarySentinel.size()) == kBinarySentinel) return true;
  const std::string text = to_utf8_lossy(head.substr(0, kHead));
  std::vector<std::string_view> found;
  const auto all = lines(text);
  for (std::size_t i = 0; i < all.size() && found.size() < 2; ++i) {
    const std::string_view t = trim(all[i]);
    if (t.empty()) continue;
    if (found.empty() && t == "999") {
      ++i;  // a comment and its text
      continue;
    }
    found.push_back(t);
  }
  return found.size() == 2 && found[0] == "0" && iequals(found[1], "SECTION");
}

bool looks_whole(std::string_view head, std::uint64_t size, std::string_view tail) {
  if (dwg_start(head)) return dwg_whole(head, size);
  if (head.size() >= kBinarySentinel.size() && head.substr(0, kBinarySentinel.size()) == kBinarySentinel)
    return tail.size() >= 4 && tail.substr(tail.size() - 4) == std::string_view("EOF\0", 4);
  const std::string text = to_utf8_lossy(tail);
  std::vector<std::string_view> kept;
  for (auto l : lines(text))
    if (!trim(l).empty()) kept.push_back(trim(l));
  return kept.size() >= 2 && iequals(kept.back(), "EOF") && kept[kept.size() - 2] == "0";
}

std::expected<void, std::string> back_up_before_save(const fs::path& target) {
  if (!backups_enabled()) return {};
  const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return {};  // nothing to keep, or a link: no backup
    return std::unexpected(errno_text(errno));
  }
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  struct stat st{};
  if (::fstat(fd, &st) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(st.st_mode)) return {};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::string head(std::min<std::uint64_t>(size, kHead), '\0');
  std::string tail(std::min<std::uint64_t>(size, kTail), '\0');
  if (::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
      ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())) != static_cast<ssize_t>(tail.size()))
    return std::unexpected(std::string("the file could not be read"));
  const fs::path bak = backup_path(target);
  std::error_code ec;
  const bool good = looks_like_drawing(head) && looks_whole(head, size, tail);
  if (!good) {
    if (fs::exists(fs::symlink_status(bak, ec)) || size == 0) {
      if (size != 0)
        logger("vellmore_engine::cmd::file")
            ->warn("save: {} doesn't look like a whole drawing; its backup is left as it was", target.string());
      return {};
    }
  }
  auto content = read_file_limited(target, UINT64_MAX);
  if (!content) return std::unexpected(content.error());
  return file_access::prepare_output_path(bak, *content);
}

}  // namespace engine
