#pragma once
// Small DXF texts and tag lists for the reader tests.
#include <string>
#include <utility>
#include <vector>

#include "quill_dxf/read.hpp"
#include "quill_dxf/tag.hpp"

namespace io_test {

using Pairs = std::vector<std::pair<int, std::string>>;

// ASCII DXF text of (code, value) pairs.
inline std::string dxf_text(const Pairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
  }
  return out;
}

// The tags of (code, value) pairs as the codec reads them (values typed by their group codes).
inline std::vector<quill_dxf::DxfTag> tags(const Pairs& pairs) {
  auto read = quill_dxf::read_tags(dxf_text(pairs), quill_dxf::kDefaultTagLimit);
  return read ? *read : std::vector<quill_dxf::DxfTag>{};
}

// A whole file: each section is a name and its pairs; EOF at the end.
inline std::string dxf_file(const std::vector<std::pair<std::string, Pairs>>& sections) {
  Pairs all;
  for (const auto& [name, body] : sections) {
    all.emplace_back(0, "SECTION");
    all.emplace_back(2, name);
    all.insert(all.end(), body.begin(), body.end());
    all.emplace_back(0, "ENDSEC");
  }
  all.emplace_back(0, "EOF");
  return dxf_text(all);
}

}  // namespace io_test
