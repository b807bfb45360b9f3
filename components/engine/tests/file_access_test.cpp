// Whole-file reads within a limit, and the automation roots a headless agent is kept in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/file_access.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Folder {
  fs::path path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "vellmore-access-XXXXXX").string();
    path = fs::canonical(::mkdtemp(tmpl.data()));
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(ReadFileLimited, LimitFoldersAndPipes) {
  Folder f;
  std::ofstream(f.path / "ten") << "0123456789";
  EXPECT_EQ(read_file_limited(f.path / "ten", 10).value(), "0123456789");
  EXPECT_EQ(read_file_limited(f.path / "ten", 9).error(), "file is larger than the 9-byte limit");
  EXPECT_EQ(read_file_limited(f.path, 100).error(), "not a regular file");
  EXPECT_EQ(read_file_limited(f.path / "none", 100).error(), "No such file or directory");
  ASSERT_EQ(::mkfifo((f.path / "pipe").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_file_limited(f.path / "pipe", 100).error(), "not a regular file");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // refused, not waited on
  EXPECT_EQ(read_file_limited("/dev/zero", 100).error(), "not a regular file");
}

class Roots : public ::testing::Test {
 protected:
  Folder f;
  fs::path read, write, outside;
  std::shared_ptr<const FileAccessPolicy> policy;

  void SetUp() override {
    read = f.path / "read";
    write = f.path / "write";
    outside = f.path / "outside";
    for (const auto& p : {read, write, outside, read / "sub"}) fs::create_directories(p);
    std::ofstream(outside / "secret") << "x";
    std::ofstream(read / "a.dxf") << "x";
    fs::create_symlink(outside / "secret", read / "link");
    fs::create_symlink(outside / "nothing", read / "dangling");
    fs::create_directory_symlink(outside, read / "sub" / "jump");
    policy = *FileAccessPolicy::from_roots(read.string(), write.string());
  }

  std::optional<std::string> check(const std::string& path, FileAccessPolicy::Mode mode) {
    return policy->check(path, mode);
  }
};

TEST_F(Roots, ReadsResolveLinksAndParentsBeforeTheCheck) {
  using M = FileAccessPolicy::Mode;
  EXPECT_EQ(check((read / "a.dxf").string(), M::Read), std::nullopt);
  EXPECT_EQ(check((read / "new-file").string(), M::Read), std::nullopt);  // does not exist yet, but inside
  EXPECT_EQ(check((write / "x").string(), M::Read), std::nullopt);       // reads may use the write root
  struct Refused {
    std::string path;
    const char* why;
  };
  for (const auto& r : std::vector<Refused>{
           {(read / ".." / "outside" / "secret").string(), "outside the read root"},
           {(outside / "secret").string(), "outside the read root"},
           {(read / "link").string(), "outside the read root"},
           {(read / "sub" / "jump" / "secret").string(), "outside the read root"},
           // ".." after a link climbs from where the link leads, as the system resolves it.
           {(read / "sub" / "jump" / ".." / "outside" / "secret").string(), "outside the read root"},
           {(read / "dangling").string(), "a link that leads nowhere"},
           {(read / "no" / ".." / ".." / "outside").string(), "parent traversal below a folder that doesn't exist"},
           {std::string("a\0b", 3), "NUL"},
           {"", "path is empty"},
           {(read / "CON.txt").string(), "reserved device names"},
       }) {
    auto refusal = check(r.path, M::Read);
    ASSERT_TRUE(refusal.has_value()) << r.path;
    EXPECT_THAT(*refusal, HasSubstr(r.why)) << r.path;
  }
}

TEST_F(Roots, WritesOnlyBelowTheWriteRoot) {
  using M = FileAccessPolicy::Mode;
  EXPECT_EQ(check((write / "out" / "new.dxf").string(), M::Write), std::nullopt);
  EXPECT_THAT(check(write.string(), M::Write).value(), HasSubstr("the write root itself cannot be written"));
  EXPECT_THAT(check((read / "a.dxf").string(), M::Write).value(), HasSubstr("outside the write root"));
  EXPECT_THAT(check((write / ".." / "outside" / "x").string(), M::Write).value(), HasSubstr("outside the write root"));
  auto read_only = *FileAccessPolicy::from_roots(read.string(), std::nullopt);
  EXPECT_THAT(read_only->check((read / "x").string(), M::Write).value(), HasSubstr("write authority is absent"));
}

TEST_F(Roots, PolicyHoldsOnlyInsideWithPolicy) {
  EXPECT_EQ(file_access::check_read((outside / "secret").string()), std::nullopt);  // no policy: all pass
  auto inside = file_access::with_policy(policy, [&] { return file_access::check_read((outside / "secret").string()); });
  EXPECT_TRUE(inside.has_value());
  EXPECT_EQ(file_access::current_policy(), nullptr);
}

TEST(RootsFromOptions, MissingOrNotAFolder) {
  Folder f;
  std::ofstream(f.path / "file") << "x";
  EXPECT_EQ(FileAccessPolicy::from_roots(std::nullopt, std::nullopt).value(), nullptr);
  EXPECT_EQ(FileAccessPolicy::from_roots((f.path / "file").string(), std::nullopt).error(),
            "cannot open the automation read root `" + (f.path / "file").string() + "`: not a directory");
  EXPECT_THAT(FileAccessPolicy::from_roots(f.path.string(), (f.path / "none").string()).error(),
              HasSubstr("cannot open the automation write root"));
}

TEST(OutputFiles, FoldersAreMadeAndLinksKept) {
  Folder f;
  const fs::path target = f.path / "a" / "b" / "out.txt";
  EXPECT_EQ(file_access::first_missing_ancestor(target), f.path / "a");
  ASSERT_TRUE(file_access::prepare_output_path(target, "one").has_value());
  EXPECT_EQ(file_access::first_missing_ancestor(target), std::nullopt);
  std::ofstream(f.path / "real.txt") << "old";
  fs::create_symlink(f.path / "real.txt", f.path / "link.txt");
  ASSERT_TRUE(file_access::prepare_output_path(f.path / "link.txt", "new").has_value());
  EXPECT_TRUE(fs::is_symlink(f.path / "link.txt"));
  std::ifstream in(f.path / "real.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_EQ(file_access::prepare_output_path(f.path, "x").error(), "Is a directory");
  // A link whose target does not exist yet: the file is made where it points.
  fs::create_directory(f.path / "d");
  fs::create_symlink(f.path / "d" / "later.txt", f.path / "d" / "pending");
  ASSERT_TRUE(file_access::prepare_output_path(f.path / "d" / "pending", "made").has_value());
  EXPECT_TRUE(fs::is_symlink(f.path / "d" / "pending"));
  EXPECT_TRUE(fs::is_regular_file(f.path / "d" / "later.txt"));
  // The mode of the file being replaced is kept.
  fs::permissions(f.path / "real.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(file_access::prepare_output_path(f.path / "real.txt", "again").has_value());
  EXPECT_EQ(fs::status(f.path / "real.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove_all(f.path / "d");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(f.path)) ++entries;
  EXPECT_EQ(entries, 3u);  // a, real.txt, link.txt: no temporary file left behind
}

}  // namespace
}  // namespace engine
