#pragma once
// Readable test failure output for tags.
#include <ostream>

#include "quill_dxf/tag.hpp"

namespace quill_dxf {
inline void PrintTo(const DxfTag& t, std::ostream* os) {
  static const char* kinds[] = {"text", "real", "int", "flag", "bin"};
  *os << "(" << t.code << " " << kinds[t.value.v.index()] << " '" << t.value.to_text() << "')";
}
}  // namespace quill_dxf
