#include "engine/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

thread_local std::shared_ptr<const FileAccessPolicy> t_policy;

// The part of a name before its first ':' or '.', trailing blanks removed, upper-cased.
bool reserved_device_name(std::string_view name) {
  auto cut = name.find_first_of(":.");
  std::string_view part = name.substr(0, cut);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  if (part.size() < 3) return false;
  std::string up(part);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* n : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (up == n) return true;
  if (up.size() >= 4 && (up.starts_with("COM") || up.starts_with("LPT"))) {
    std::string_view rest = std::string_view(up).substr(3);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
    if (rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3") return true;
  }
  return false;
}

// True when the root's components are a leading run of the path's components.
bool under(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool same_path(const fs::path& a, const fs::path& b) { return under(a, b) && under(b, a); }

// The path with every existing part resolved the way the system will resolve it (links followed,
// ".." taken after the link it follows); names that do not exist yet are carried over unchecked.
std::expected<fs::path, std::string> resolve_path(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("automation path rejected: path is empty"));
  if (text.find('\0') != std::string_view::npos)
    return std::unexpected(fmt::format("automation path rejected: the path holds a NUL character: {}",
                                       std::string_view(text.data(), text.find('\0'))));
  const fs::path given(text);
  for (const auto& comp : given) {
    const std::string s = comp.string();
    if (s == "." || s == ".." || s == "/" || s.empty()) continue;
    if (reserved_device_name(s))
      return std::unexpected(fmt::format("automation path rejected: reserved device names are not allowed: {}", text));
  }
  std::error_code ec;
  fs::path cur = fs::absolute(given, ec);
  if (ec) return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, ec.message()));
  std::vector<fs::path> removed;
  while (true) {
    std::error_code cec;
    fs::path canon = fs::canonical(cur, cec);
    if (!cec) {
      for (auto it = removed.rbegin(); it != removed.rend(); ++it) canon /= *it;
      return canon;
    }
    std::error_code sec;
    auto st = fs::symlink_status(cur, sec);
    if (!sec && fs::exists(st)) {
      if (fs::is_symlink(st)) return std::unexpected(fmt::format("automation path rejected: a link that leads nowhere: {}", text));
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, cec.message()));
    }
    if (sec && sec != std::errc::no_such_file_or_directory)
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, sec.message()));
    const fs::path name = cur.filename();
    if (name == "..")
      return std::unexpected(
          fmt::format("automation path rejected: parent traversal below a folder that doesn't exist: {}", text));
    if (name.empty() || name == "." || !cur.has_parent_path() || cur.parent_path() == cur)
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text,
                                         errno_text(ENOENT)));
    removed.push_back(name);
    cur = cur.parent_path();
  }
}

std::string open_root(const std::string& given, const char* kind, fs::path& out) {
  std::error_code ec;
  fs::path canon = fs::canonical(fs::path(given), ec);
  if (ec) return fmt::format("cannot open the automation {} root `{}`: {}", kind, given, ec.message());
  if (!fs::is_directory(canon, ec))
    return fmt::format("cannot open the automation {} root `{}`: not a directory", kind, given);
  out = std::move(canon);
  return {};
}

}  // namespace

std::expected<std::string, std::string> read_file_limited(const fs::path& path, std::uint64_t limit) {
  // Non-blocking open: a FIFO with no writer must not hold the caller up; it is refused below.
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (f.fd < 0) return std::unexpected(errno_text(errno));
  struct stat st{};
  if (::fstat(f.fd, &st) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
  int flags = ::fcntl(f.fd, F_GETFL);
  if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
  const std::uint64_t cap = limit == UINT64_MAX ? UINT64_MAX : limit + 1;
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(cap, static_cast<std::uint64_t>(st.st_size))));
  char buf[65536];
  while (out.size() < cap) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, cap - out.size()));
    ssize_t n = ::read(f.fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (out.size() > limit) return std::unexpected(fmt::format("file is larger than the {}-byte limit", limit));
  return out;
}

std::expected<std::shared_ptr<const FileAccessPolicy>, std::string> FileAccessPolicy::from_roots(
    const std::optional<std::string>& read_root, const std::optional<std::string>& write_root) {
  if (!read_root && !write_root) return std::shared_ptr<const FileAccessPolicy>{};
  auto p = std::make_shared<FileAccessPolicy>();
  if (read_root) {
    fs::path r;
    if (auto e = open_root(*read_root, "read", r); !e.empty()) return std::unexpected(e);
    p->read_root = std::move(r);
  }
  if (write_root) {
    fs::path w;
    if (auto e = open_root(*write_root, "write", w); !e.empty()) return std::unexpected(e);
    p->write_root = std::move(w);
  }
  return std::shared_ptr<const FileAccessPolicy>(std::move(p));
}

std::optional<std::string> FileAccessPolicy::check(std::string_view path, Mode mode) const {
  auto resolved = resolve_path(path);
  if (!resolved) return resolved.error();
  if (mode == Mode::Read) {
    if ((read_root && under(*resolved, *read_root)) || (write_root && under(*resolved, *write_root)))
      return std::nullopt;
    if (!read_root && !write_root)
      return fmt::format("automation filesystem access is not granted: read authority is absent: {}", path);
    return fmt::format("automation path rejected: outside the read root (or the write root): {}", path);
  }
  if (!write_root)
    return fmt::format("automation filesystem access is not granted: write authority is absent: {}", path);
  if (!under(*resolved, *write_root))
    return fmt::format("automation path rejected: outside the write root {}: {}", write_root->string(), path);
  if (same_path(*resolved, *write_root))
    return fmt::format("automation path rejected: the write root itself cannot be written: {}", path);
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  auto rf = resolve_path(folder.string());
  if (!rf) return rf.error();
  if (!under(*rf, *write_root))
    return fmt::format("automation path rejected: stands outside the write root {}: {}", write_root->string(), path);
  return std::nullopt;
}

namespace file_access {

std::shared_ptr<const FileAccessPolicy> current_policy() { return t_policy; }
void set_current_policy(std::shared_ptr<const FileAccessPolicy> policy) { t_policy = std::move(policy); }

std::optional<std::string> check_read(std::string_view path) {
  auto p = t_policy;
  if (!p) return std::nullopt;
  return p->check(path, FileAccessPolicy::Mode::Read);
}

std::optional<std::string> check_write(std::string_view path) {
  auto p = t_policy;
  if (!p) return std::nullopt;
  return p->check(path, FileAccessPolicy::Mode::Write);
}

std::optional<fs::path> first_missing_ancestor(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
  std::optional<fs::path> top;
  for (fs::path cur = path.parent_path(); !cur.empty(); cur = cur.parent_path()) {
    if (fs::exists(fs::symlink_status(cur, ec))) break;
    top = cur;
    if (cur.parent_path() == cur) break;
  }
  return top;
}

std::shared_ptr<std::mutex> path_lock(const fs::path& path) {
  static std::mutex registry_lock;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::error_code ec;
  fs::path key = fs::absolute(path, ec);
  if (ec) key = path;
  if (key.has_parent_path() && key.has_filename()) {
    fs::path parent = fs::canonical(key.parent_path(), ec);
    if (!ec) key = parent / key.filename();
  }
  std::lock_guard guard(registry_lock);
  auto& slot = registry[key.string()];
  auto lock = slot.lock();
  if (!lock) {
    lock = std::make_shared<std::mutex>();
    slot = lock;
  }
  return lock;
}

std::expected<void, std::string> write_atomic(const fs::path& target, std::string_view bytes,
                                              std::optional<unsigned> mode) {
  auto lock = path_lock(target);
  std::lock_guard guard(*lock);
  const fs::path folder = target.has_parent_path() && !target.parent_path().empty() ? target.parent_path() : fs::path(".");
  static std::atomic<std::uint64_t> counter{0};
  const auto pid = ::getpid();
  fs::path temp;
  int fd = -1;
  int last_error = EEXIST;
  for (int attempt = 0; attempt < 32 && fd < 0; ++attempt) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count() % 1'000'000'000;
    temp = folder / fmt::format(".vellmore-tmp-{}-{}-{}", pid, counter.fetch_add(1), nanos < 0 ? 0 : nanos);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      last_error = errno;
      if (last_error != EEXIST) break;
    }
  }
  if (fd < 0) return std::unexpected(errno_text(last_error));
  Fd f{fd};
  auto fail = [&](int err) -> std::expected<void, std::string> {
    ::unlink(temp.c_str());
    return std::unexpected(errno_text(err));
  };
  if (mode && ::fchmod(f.fd, *mode) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(f.fd) != 0) return fail(errno);
  const int closing = f.fd;
  f.fd = -1;
  if (::close(closing) != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

std::expected<fs::path, std::string> final_target(const fs::path& path) {
  std::error_code ec;
  auto st = fs::symlink_status(path, ec);
  if (ec || !fs::is_symlink(st)) return path;
  fs::path canon = fs::canonical(path, ec);
  if (!ec) return canon;
  fs::path cur = path;
  for (int hops = 0;; ++hops) {
    if (hops >= 40) return std::unexpected(std::string("too many levels of symbolic links"));
    fs::path next = fs::read_symlink(cur, ec);
    if (ec) return std::unexpected(ec.message());
    cur = next.is_absolute() ? next : cur.parent_path() / next;
    st = fs::symlink_status(cur, ec);
    if (ec || !fs::is_symlink(st)) break;
  }
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec.message());
  // The chain ends in a file that does not exist yet: it is made where the last link points.
  if (!cur.has_filename()) return std::unexpected(std::string("symlink target has no file name"));
  fs::path parent = fs::canonical(cur.has_parent_path() ? cur.parent_path() : fs::path("."), ec);
  if (ec) return std::unexpected(ec.message());
  return parent / cur.filename();
}

std::expected<void, std::string> prepare_output_path(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (auto missing = first_missing_ancestor(path)) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : *missing;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(fmt::format("the folder {} could not be created: {}", folder.string(), ec.message()));
  }
  auto target = final_target(path);
  if (!target) return std::unexpected(target.error());
  std::optional<unsigned> mode;
  struct stat old{};
  if (::lstat(target->c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return std::unexpected(errno_text(EISDIR));
    if (!S_ISLNK(old.st_mode)) mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(errno_text(errno));
  }
  return write_atomic(*target, bytes, mode);
}

}  // namespace file_access
}  // namespace engine
