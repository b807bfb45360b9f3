#pragma once
// A FreeType library instance for one task: FreeType objects are not shared between threads, and
// setting one up costs little beside reading a face.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "fonts/catalog.hpp"

namespace fonts::ft {

struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~Library() {
    if (lib) FT_Done_FreeType(lib);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// One face opened over shared font bytes (which must outlive it); `face` is null when FreeType
// cannot open that index.
struct Face {
  FT_Face face = nullptr;
  Face(const Library& l, const FontBytes& bytes, std::uint32_t index) {
    if (!l.lib || FT_New_Memory_Face(l.lib, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                     static_cast<FT_Long>(index), &face) != 0)
      face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

}  // namespace fonts::ft
