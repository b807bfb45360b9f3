#pragma once
// Helpers for the DXF reader tests: tag lists from short DXF texts and a handle source.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf_read_state.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace io::test {

// Tags of "code value" pairs written one per line as "code|value" separated by ';' (values may hold spaces).
inline quill_dxf::DxfTags tags_of(const std::string& pairs) {
  std::string text;
  std::size_t start = 0;
  while (start <= pairs.size()) {
    std::size_t end = pairs.find(';', start);
    if (end == std::string::npos) end = pairs.size();
    std::string item = pairs.substr(start, end - start);
    if (!item.empty()) {
      std::size_t bar = item.find('|');
      text += item.substr(0, bar) + "\n" + (bar == std::string::npos ? "" : item.substr(bar + 1)) + "\n";
    }
    start = end + 1;
  }
  if (text.empty()) return {};
  auto r = quill_dxf::read_tags(text, quill_dxf::kDefaultTagLimit);
  EXPECT_TRUE(r.has_value()) << pairs;
  return r ? *r : quill_dxf::DxfTags{};
}

// The whole content of a file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A drawing's handles: a seed and the handles already in use.
struct FakeHandles : dxf_read::HandleSource {
  std::uint64_t seed_ = 0x100;
  std::set<std::uint64_t> used;
  std::uint64_t seed() const override { return seed_; }
  void set_seed(std::uint64_t s) override { seed_ = s; }
  doc::Handle next_handle() override {
    std::uint64_t h = seed_;
    while (used.contains(h)) ++h;
    return doc::Handle(h);
  }
};

}  // namespace io::test
