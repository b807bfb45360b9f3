// The HEADER variables: every variable the drawing holds, under its usual group code, so that a
// variable the program does not use itself still comes back as it was read.
#include <array>
#include <numbers>
#include <string_view>

#include "io/char_code.hpp"
#include "io/dxf_write.hpp"

namespace io::dxf_write {

namespace {

struct Code {
  std::string_view name;
  std::int32_t code;
};

// Variables whose group code is not the one of their value kind (1 text, 40 real, 70 integer, 10 point).
constexpr std::array kCodes{
    Code{"CECOLOR_RGB", 420},
    Code{"ANGBASE", 50},        Code{"CECOLOR", 62},        Code{"CELTYPE", 6},         Code{"CELWEIGHT", 370},
    Code{"CEPSNTYPE", 380},     Code{"CLAYER", 8},          Code{"CMATERIAL", 347},     Code{"CMLSTYLE", 2},
    Code{"CSHADOW", 280},       Code{"DIMASSOC", 280},      Code{"DIMSTYLE", 2},        Code{"DIMTXSTY", 7},
    Code{"DGNFRAME", 280},      Code{"DRAGVS", 349},        Code{"DWFFRAME", 280},      Code{"DWGCODEPAGE", 3},
    Code{"ELEVATION", 38},      Code{"ENDCAPS", 280},       Code{"EXTNAMES", 290},      Code{"FINGERPRINTGUID", 2},
    Code{"HALOGAP", 280},       Code{"HANDSEED", 5},        Code{"HIDETEXT", 290},      Code{"INDEXCTL", 280},
    Code{"INTERFERECOLOR", 62}, Code{"INTERFEREOBJVS", 345}, Code{"INTERFEREVPVS", 346}, Code{"INTERSECTIONDISPLAY", 290},
    Code{"JOINSTYLE", 280},     Code{"LIGHTGLYPHDISPLAY", 280}, Code{"LOFTNORMALS", 280}, Code{"LWDISPLAY", 290},
    Code{"OBSLTYPE", 280},      Code{"OLESTARTUP", 290},    Code{"PELEVATION", 38},     Code{"PSTYLEMODE", 290},
    Code{"PUCSBASE", 2},        Code{"PUCSNAME", 2},        Code{"PUCSORTHOREF", 2},    Code{"REALWORLDSCALE", 290},
    Code{"REQUIREDVERSIONS", 160}, Code{"SHOWHIST", 280},   Code{"SOLIDHIST", 280},     Code{"SORTENTS", 280},
    Code{"TEXTSTYLE", 7},       Code{"THICKNESS", 39},      Code{"TILEMODELIGHTSYNCH", 280}, Code{"UCSBASE", 2},
    Code{"UCSNAME", 2},         Code{"UCSORTHOREF", 2},     Code{"VERSIONGUID", 2},     Code{"XCLIPFRAME", 280},
    Code{"XEDIT", 290},         Code{"CAMERADISPLAY", 290}, Code{"SPLFRAME", 70},       Code{"DIMLDRBLK", 1},
};

// Points that the file holds with two coordinates.
constexpr std::array<std::string_view, 8> kPoints2d{"LIMMIN", "LIMMAX", "PLIMMIN", "PLIMMAX",
                                                    "VIEWCTR", "SNAPBASE", "SNAPUNIT", "GRIDUNIT"};

// Variables the document writer sets itself, or that live in another record of the file.
constexpr std::array<std::string_view, 5> kOwn{"ACADVER", "DWGCODEPAGE", "EXTMIN", "EXTMAX", "HANDSEED"};

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

bool fits(std::int32_t code, doc::HeaderValue::Kind kind) {
  using K = quill_dxf::ValueKind;
  K k = quill_dxf::value_kind(code);
  switch (kind) {
    case doc::HeaderValue::Kind::Int: return k == K::Int16 || k == K::Int32 || k == K::Int64 || k == K::Flag;
    case doc::HeaderValue::Kind::Real: return k == K::Real;
    case doc::HeaderValue::Kind::Text: return k == K::Text;
    case doc::HeaderValue::Kind::Point: return false;
  }
  return false;
}

}  // namespace

std::int32_t header_code(std::string_view name, const doc::HeaderValue& value) {
  for (const Code& c : kCodes)
    if (c.name == name && fits(c.code, value.kind())) return c.code;
  switch (value.kind()) {
    case doc::HeaderValue::Kind::Int: return 70;
    case doc::HeaderValue::Kind::Real: return 40;
    case doc::HeaderValue::Kind::Text: return 1;
    case doc::HeaderValue::Kind::Point: return 10;
  }
  return 1;
}

void write_header_vars(TagWriter& w, const doc::Drawing& drawing) {
  for (const auto& [name, value] : drawing.header) {
    bool own = false;
    for (std::string_view o : kOwn) own = own || o == name;
    if (own || name.empty()) continue;
    std::string var = "$" + name;
    if (const geom::Vec3* p = value.if_point()) {
      w.push_text(9, var);
      bool flat = false;
      for (std::string_view n : kPoints2d) flat = flat || n == name;
      if (flat) w.push_point2(10, p->x, p->y);
      else w.push_point3(10, *p);
      continue;
    }
    std::int32_t code = header_code(name, value);
    w.push_text(9, var);
    if (const double* r = value.if_real()) {
      // The reader keeps ANGBASE in radians and DIMJOGANG in degrees; the file holds the other unit.
      if (name == "ANGBASE") w.push_real(code, degrees(*r));
      else if (name == "DIMJOGANG") w.push_real(code, *r / kRadToDeg);
      else w.push_real(code, *r);
    } else if (const std::int64_t* i = value.if_int()) {
      w.push_int(code, *i);
    } else if (const std::string* t = value.if_text()) {
      // DIMDSEP is a character code in the file and the character itself in the drawing.
      if (name == "DIMDSEP") w.push_int(70, first_code_point(*t));
      else w.push_text(code, *t);
    }
  }
}

}  // namespace io::dxf_write
