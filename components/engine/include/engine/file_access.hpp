#pragma once
// Reading and writing whole files, and the automation file-access policy that confines a headless
// automation client to its read and write roots.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole-file read limits by use.
inline constexpr std::uint64_t kDrawingFileLimit = 536'870'912;  // 512 MiB
inline constexpr std::uint64_t kScriptFileLimit = 67'108'864;    // 64 MiB

// The whole content of a regular file of at most `limit` bytes. Folders, FIFOs and devices fail
// with "not a regular file" without blocking; a larger file fails with the size message.
std::expected<std::string, std::string> read_file_limited(const std::filesystem::path& path, std::uint64_t limit);

// The automation roots: canonical absolute folders, either optional, at least one present.
struct FileAccessPolicy {
  std::optional<std::filesystem::path> read_root;
  std::optional<std::filesystem::path> write_root;

  // No policy when neither root is given; the message "cannot open the automation {} root `{}`:
  // {}" when a root is missing or not a folder.
  static std::expected<std::shared_ptr<const FileAccessPolicy>, std::string> from_roots(
      const std::optional<std::string>& read_root, const std::optional<std::string>& write_root);

  enum class Mode : std::uint8_t { Read, Write };
  // None when allowed, else the refusal text.
  std::optional<std::string> check(std::string_view path, Mode mode) const;
};

namespace file_access {

std::shared_ptr<const FileAccessPolicy> current_policy();
void set_current_policy(std::shared_ptr<const FileAccessPolicy> policy);

// Runs the work with the policy in the calling thread's slot and puts the previous one back after,
// also when the work throws.
template <class F>
auto with_policy(std::shared_ptr<const FileAccessPolicy> policy, F&& work) {
  struct Restore {
    std::shared_ptr<const FileAccessPolicy> saved;
    ~Restore() { set_current_policy(std::move(saved)); }
  } restore{current_policy()};
  set_current_policy(std::move(policy));
  return work();
}

// Under the thread's policy: none when allowed (always, without a policy), else the refusal.
std::optional<std::string> check_read(std::string_view path);
std::optional<std::string> check_write(std::string_view path);

// The topmost folder of the path's parents that does not exist yet, or none.
std::optional<std::filesystem::path> first_missing_ancestor(const std::filesystem::path& path);

// The lock every writer of that path holds while it writes, one per path in the process.
std::shared_ptr<std::mutex> path_lock(const std::filesystem::path& path);

// Writes the bytes to a new temporary file in the target's folder, then renames it over the
// target, under the target's path lock; `mode`, when given, is set on the new file first.
std::expected<void, std::string> write_atomic(const std::filesystem::path& target, std::string_view bytes,
                                              std::optional<unsigned> mode = std::nullopt);

// Creates the missing folders and replaces the file through a temporary file in the same folder,
// so that a reader never sees half a file. A symbolic link at the target is followed and its
// target replaced. The error text on failure.
std::expected<void, std::string> prepare_output_path(const std::filesystem::path& path, std::string_view bytes);

}  // namespace file_access
}  // namespace engine
