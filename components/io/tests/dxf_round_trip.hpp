#pragma once
// Saving a drawing as AC1032 DXF, in ASCII and in binary, and reading it again: the differences of
// model space, each prefixed by the encoding.
#include <string>
#include <vector>

#include "drawing_compare.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"

namespace io::test {

inline std::vector<std::string> model_round_trip_diffs(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (bool binary : {false, true}) {
    const std::string encoding = binary ? "binary: " : "ASCII: ";
    auto back = io::dxf_read::read_document(io::dxf_bytes(d, quill_dxf::DwgVersion::AC1032, binary));
    if (!back) {
      out.push_back(encoding + "the saved file does not open: " + back.error().to_string());
      continue;
    }
    std::vector<std::string> diffs;
    compare_store(d.model, back->model, "model space", diffs);
    for (const auto& diff : diffs) out.push_back(encoding + diff);
  }
  return out;
}

}  // namespace io::test
