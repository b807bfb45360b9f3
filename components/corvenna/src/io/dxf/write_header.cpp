// The HEADER section: the fixed opening, the summary information, the handle seed, then the known
// variables in their fixed order, each shaped for the target version, then the variables the file
// held that the fixed order does not name.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "section_writer.hpp"

namespace corvenna::section_writer {

namespace {

enum class Kind : std::uint8_t {
  Flag,         // 1 when set, else 0
  Int,          // unchanged
  Clamp,        // limited to 0..2
  Real,         // unchanged
  Text,         // unchanged
  Point3,       // 10, 20, 30
  Point2,       // 10, 20
  LineWeight,   // -1, -2, -3 or a valid lineweight, else -1
  NotStandard,  // a style name, left out when empty or "standard"
  NotEmpty,     // a text left out when empty
  JogAngle,     // limited to 5 degrees .. a right angle, in radians
  DwfPrecision, // limited to 1 .. 6
  PositiveOr,   // the value when above 0, else the row's default
  UniversalOr,  // the value when not 0, else that of the named local date
  Hyperlink,    // the summary's hyperlink base, else the variable's own text
};

struct Row {
  const char* name;
  Kind kind;
  int code;
  CadVersion since = CadVersion::Unknown;
  double fallback = 0.0;             // PositiveOr
  const char* local_date = nullptr;  // UniversalOr
};

constexpr CadVersion R15 = CadVersion::AC1015;
constexpr CadVersion R21 = CadVersion::AC1021;

// The fixed order of the known header variables.
constexpr auto kRows = std::to_array<Row>({
    {"$INSBASE", Kind::Point3, 10},
    {"$EXTMIN", Kind::Point3, 10},
    {"$EXTMAX", Kind::Point3, 10},
    {"$LIMMIN", Kind::Point2, 10},
    {"$LIMMAX", Kind::Point2, 10},
    {"$ORTHOMODE", Kind::Flag, 70},
    {"$OSMODE", Kind::Int, 70},
    {"$REGENMODE", Kind::Flag, 70},
    {"$FILLMODE", Kind::Flag, 70},
    {"$QTEXTMODE", Kind::Flag, 70},
    {"$MIRRTEXT", Kind::Flag, 70},
    {"$LTSCALE", Kind::Real, 40},
    {"$ATTMODE", Kind::Int, 70},
    {"$TEXTSIZE", Kind::Real, 40},
    {"$TRACEWID", Kind::Real, 40},
    {"$ELEVATION", Kind::Real, 40},
    {"$THICKNESS", Kind::Real, 40},
    {"$FILLETRAD", Kind::Real, 40},
    {"$CHAMFERA", Kind::Real, 40},
    {"$CHAMFERB", Kind::Real, 40},
    {"$SKETCHINC", Kind::Real, 40},
    {"$SKPOLY", Kind::Clamp, 70},
    {"$TEXTSTYLE", Kind::Text, 7},
    {"$CMLSTYLE", Kind::Text, 2},
    {"$CTABLESTYLE", Kind::NotStandard, 2},
    {"$CMLEADERSTYLE", Kind::NotStandard, 2},
    {"$CLAYER", Kind::Text, 8},
    {"$CELTYPE", Kind::Text, 6},
    {"$CECOLOR", Kind::Int, 62},
    {"$CELWEIGHT", Kind::LineWeight, 370},
    {"$CELTSCALE", Kind::Real, 40},
    {"$DISPSILH", Kind::Flag, 70},
    {"$LWDISPLAY", Kind::Flag, 290},
    {"$LUNITS", Kind::Int, 70},
    {"$LUPREC", Kind::Int, 70},
    {"$AUNITS", Kind::Int, 70},
    {"$AUPREC", Kind::Int, 70},
    // Kept in degrees, as files hold it.
    {"$ANGBASE", Kind::Real, 50},
    {"$ANGDIR", Kind::Int, 70},
    {"$MEASUREMENT", Kind::Int, 70},
    {"$INSUNITS", Kind::Int, 70},
    {"$HYPERLINKBASE", Kind::Hyperlink, 1, R15},
    {"$PDMODE", Kind::Int, 70},
    {"$PDSIZE", Kind::Real, 40},
    {"$PLINEGEN", Kind::Flag, 70},
    {"$PSLTSCALE", Kind::Flag, 70},
    {"$DIMSCALE", Kind::Real, 40},
    {"$DIMASZ", Kind::Real, 40},
    {"$DIMEXO", Kind::Real, 40},
    {"$DIMDLI", Kind::Real, 40},
    {"$DIMRND", Kind::Real, 40},
    {"$DIMDLE", Kind::Real, 40},
    {"$DIMEXE", Kind::Real, 40},
    {"$DIMTP", Kind::Real, 40},
    {"$DIMTM", Kind::Real, 40},
    {"$DIMTXT", Kind::Real, 40},
    {"$DIMCEN", Kind::Real, 40},
    {"$DIMTSZ", Kind::Real, 40},
    {"$DIMTOL", Kind::Flag, 70},
    {"$DIMLIM", Kind::Flag, 70},
    {"$DIMTIH", Kind::Flag, 70},
    {"$DIMTOH", Kind::Flag, 70},
    {"$DIMSE1", Kind::Flag, 70},
    {"$DIMSE2", Kind::Flag, 70},
    {"$DIMTAD", Kind::Int, 70},
    {"$DIMZIN", Kind::Int, 70},
    {"$DIMCLRD", Kind::Int, 70},
    {"$DIMCLRE", Kind::Int, 70},
    {"$DIMCLRT", Kind::Int, 70},
    {"$DIMGAP", Kind::Real, 40},
    {"$DIMALT", Kind::Flag, 70},
    {"$DIMALTD", Kind::Int, 70},
    {"$DIMALTF", Kind::Real, 40},
    {"$DIMLFAC", Kind::Real, 40},
    {"$DIMTOFL", Kind::Flag, 70},
    {"$DIMTVP", Kind::Real, 40},
    {"$DIMTIX", Kind::Flag, 70},
    {"$DIMSOXD", Kind::Flag, 70},
    {"$DIMSAH", Kind::Flag, 70},
    {"$DIMPOST", Kind::Text, 1},
    {"$DIMAPOST", Kind::Text, 1},
    {"$DIMSTYLE", Kind::Text, 2},
    {"$DIMLUNIT", Kind::Int, 70},
    {"$DIMDEC", Kind::Int, 70},
    {"$DIMTDEC", Kind::Int, 70},
    {"$DIMALTU", Kind::Int, 70},
    {"$DIMALTTD", Kind::Int, 70},
    {"$DIMAUNIT", Kind::Int, 70},
    {"$DIMADEC", Kind::Int, 70},
    {"$DIMJUST", Kind::Int, 70},
    {"$DIMSD1", Kind::Flag, 70},
    {"$DIMSD2", Kind::Flag, 70},
    {"$DIMTOLJ", Kind::Int, 70},
    {"$DIMTZIN", Kind::Int, 70},
    {"$DIMALTZ", Kind::Int, 70},
    {"$DIMALTTZ", Kind::Int, 70},
    {"$DIMATFIT", Kind::Int, 70},
    {"$DIMDSEP", Kind::Int, 70},
    {"$DIMTMOVE", Kind::Int, 70},
    {"$DIMFRAC", Kind::Int, 70},
    {"$DIMLWD", Kind::Int, 70},
    {"$DIMLWE", Kind::Int, 70},
    {"$DIMTFAC", Kind::Real, 40},
    {"$DIMFXL", Kind::Real, 40, R21},
    {"$DIMJOGANG", Kind::JogAngle, 40, R21},
    {"$DIMTFILL", Kind::Int, 70, R21},
    {"$DIMTFILLCLR", Kind::Int, 70, R21},
    {"$SPLFRAME", Kind::Flag, 70},
    {"$XCLIPFRAME", Kind::Clamp, 280, R15},
    {"$DWFFRAME", Kind::Clamp, 280, R21},
    {"$DGNFRAME", Kind::Clamp, 280, R21},
    {"$SOLIDHIST", Kind::Flag, 280, R21},
    {"$SHOWHIST", Kind::Clamp, 280, R21},
    {"$3DDWFPREC", Kind::DwfPrecision, 40, R21},
    {"$PSOLWIDTH", Kind::PositiveOr, 40, R21, 0.25},
    {"$PSOLHEIGHT", Kind::PositiveOr, 40, R21, 4.0},
    {"$LIGHTGLYPHDISPLAY", Kind::Flag, 280, R21},
    {"$TILEMODELIGHTSYNCH", Kind::Flag, 280, R21},
    {"$REALWORLDSCALE", Kind::Flag, 290, R21},
    {"$INTERFERECOLOR", Kind::Int, 62, R21},
    {"$SPLINETYPE", Kind::Int, 70},
    {"$SPLINESEGS", Kind::Int, 70},
    {"$SURFTAB1", Kind::Int, 70},
    {"$SURFTAB2", Kind::Int, 70},
    {"$SURFTYPE", Kind::Int, 70},
    {"$SURFU", Kind::Int, 70},
    {"$SURFV", Kind::Int, 70},
    {"$WORLDVIEW", Kind::Flag, 70},
    {"$PELEVATION", Kind::Real, 40},
    {"$PLINEWID", Kind::Real, 40},
    {"$MAXACTVP", Kind::Int, 70},
    {"$TILEMODE", Kind::Flag, 70},
    {"$PLIMCHECK", Kind::Flag, 70},
    {"$VISRETAIN", Kind::Flag, 70},
    {"$PSTYLEMODE", Kind::Flag, 290},
    {"$TDCREATE", Kind::Real, 40},
    {"$TDUCREATE", Kind::UniversalOr, 40, R15, 0.0, "$TDCREATE"},
    {"$TDUPDATE", Kind::Real, 40},
    {"$TDUUPDATE", Kind::UniversalOr, 40, R15, 0.0, "$TDUPDATE"},
    {"$TDINDWG", Kind::Real, 40},
    {"$FINGERPRINTGUID", Kind::NotEmpty, 2, R15},
    {"$VERSIONGUID", Kind::NotEmpty, 2, R15},
    {"$UNITMODE", Kind::Int, 70},
    {"$UCSORG", Kind::Point3, 10},
    {"$UCSXDIR", Kind::Point3, 10},
    {"$UCSYDIR", Kind::Point3, 10},
});

// Variables the opening and the summary information write, or that the writer sets itself.
constexpr auto kOpening = std::to_array<std::string_view>(
    {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED", "$TITLE", "$SUBJECT", "$AUTHOR", "$KEYWORDS",
     "$COMMENTS", "$LASTSAVEDBY", "$REVISIONNUMBER", "$CUSTOMPROPERTYTAG", "$CUSTOMPROPERTY"});

bool named_here(std::string_view name) {
  static const std::unordered_set<std::string> kNamed = [] {
    std::unordered_set<std::string> names;
    for (std::string_view n : kOpening) names.emplace(n);
    for (const Row& r : kRows) names.emplace(r.name);
    return names;
  }();
  return kNamed.contains(ascii_upper(name));
}

const DxfTag* group(const DwgHeader::Variable& v, int code) {
  auto it = std::ranges::find(v.values, code, &DxfTag::code);
  return it == v.values.end() ? nullptr : &*it;
}

// The variable's value: its group of the row's code, else its first group.
const DxfTag* value_of(const DwgHeader::Variable& v, int code) {
  if (const DxfTag* t = group(v, code)) return t;
  return v.values.empty() ? nullptr : &v.values.front();
}

double coordinate(const DwgHeader::Variable& v, int code) {
  const DxfTag* t = group(v, code);
  return t ? t->value.as_f64() : 0.0;
}

std::string own_text(const DwgHeader& h, std::string_view name) { return h.text(name).value_or(""); }

void write_row(SectionWriter& w, const DwgHeader& h, const Row& row) {
  if (w.version < row.since) return;
  if (row.kind == Kind::Hyperlink) {
    std::string link = h.summary.hyperlink_base.empty() ? own_text(h, row.name) : h.summary.hyperlink_base;
    if (link.empty()) return;
    w.out.text(9, row.name);
    w.out.text(row.code, link);
    return;
  }
  const DwgHeader::Variable* v = h.find(row.name);
  if (!v) return;  // a variable the drawing does not hold is left to the reader's default
  const DxfTag* t = value_of(*v, row.code);
  if (!t && row.kind != Kind::Point3 && row.kind != Kind::Point2) return;
  std::string text = t ? t->value.to_text() : std::string();
  if (row.kind == Kind::NotEmpty && text.empty()) return;
  if (row.kind == Kind::NotStandard && (text.empty() || quill_dxf::iequals_ascii(text, "standard"))) return;

  w.out.text(9, row.name);
  switch (row.kind) {
    case Kind::Flag: w.out.integer(row.code, t->value.as_int() != 0 ? 1 : 0); return;
    case Kind::Int:
      // 32-bit values (OSMODE) go out as their low 16 bits.
      w.out.integer(row.code, static_cast<std::int16_t>(static_cast<std::uint16_t>(t->value.as_int())));
      return;
    case Kind::Clamp: w.out.integer(row.code, std::clamp<std::int64_t>(t->value.as_int(), 0, 2)); return;
    case Kind::LineWeight: {
      auto lw = static_cast<std::int16_t>(t->value.as_int());
      w.out.integer(row.code, (lw >= -3 && lw <= -1) || is_valid_lineweight(static_cast<std::uint16_t>(lw)) ? lw : -1);
      return;
    }
    case Kind::Real: w.out.real(row.code, t->value.as_f64()); return;
    case Kind::JogAngle: w.out.real(row.code, std::clamp(t->value.as_f64(), 0.0872665, 1.5707963267948966)); return;
    case Kind::DwfPrecision: w.out.real(row.code, std::clamp(t->value.as_f64(), 1.0, 6.0)); return;
    case Kind::PositiveOr: {
      double d = t->value.as_f64();
      w.out.real(row.code, d > 0.0 ? d : row.fallback);  // a NaN fails the test too
      return;
    }
    case Kind::UniversalOr: {
      double d = t->value.as_f64();
      if (d == 0.0)
        if (const DwgHeader::Variable* local = h.find(row.local_date))
          if (const DxfTag* l = value_of(*local, row.code)) d = l->value.as_f64();
      w.out.real(row.code, d);
      return;
    }
    case Kind::Point3: w.out.point(10, {coordinate(*v, 10), coordinate(*v, 20), coordinate(*v, 30)}); return;
    case Kind::Point2: w.out.point2(10, coordinate(*v, 10), coordinate(*v, 20)); return;
    case Kind::Text:
    case Kind::NotEmpty:
    case Kind::NotStandard:
    case Kind::Hyperlink: w.out.text(row.code, text); return;
  }
}

}  // namespace

bool is_valid_lineweight(std::uint16_t value) {
  static constexpr auto kValid = std::to_array<std::uint16_t>(
      {0,   5,   9,   13,  14,  15,  16,  18,  20,  23,  25,  30,  35,  40,  45,  50,  53,  55,
       60,  65,  70,  75,  78,  80,  85,  90,  95,  100, 103, 105, 109, 112, 118, 120, 125, 130,
       135, 140, 145, 150, 155, 158, 160, 165, 170, 175, 180, 185, 190, 195, 200, 205, 209, 211});
  return std::ranges::binary_search(kValid, value);
}

void write_summary_info(SectionWriter& w, const DwgHeader& h) {
  const DwgSummaryInfo& s = h.summary;
  // A summary field set only as a header variable still goes out.
  auto field = [&](std::string_view name, const std::string& kept) {
    return kept.empty() ? own_text(h, name) : kept;
  };
  auto put = [&](std::string_view name, const std::string& value) {
    w.out.text(9, name);
    w.out.text(1, value);
  };
  for (auto [name, kept] : {std::pair{"$TITLE", &s.title}, std::pair{"$SUBJECT", &s.subject},
                            std::pair{"$AUTHOR", &s.author}, std::pair{"$KEYWORDS", &s.keywords},
                            std::pair{"$COMMENTS", &s.comments}})
    if (auto value = field(name, *kept); !value.empty()) put(name, value);
  bool tagged = std::ranges::any_of(s.custom_properties, [](const auto& p) { return !p.first.empty(); });
  if (auto saved = field("$LASTSAVEDBY", s.last_saved_by); !saved.empty() || tagged) put("$LASTSAVEDBY", saved);
  if (auto revision = field("$REVISIONNUMBER", s.revision_number); !revision.empty())
    put("$REVISIONNUMBER", revision);
  for (const auto& [tag, value] : s.custom_properties) {
    if (tag.empty()) continue;
    put("$CUSTOMPROPERTYTAG", tag);
    put("$CUSTOMPROPERTY", value);
  }
}

Result write_header(SectionWriter& w, const DwgDocument& doc) {
  const DwgHeader& h = doc.header;
  w.out.text(0, "SECTION");
  w.out.text(2, "HEADER");
  w.out.text(9, "$ACADVER");
  w.out.text(1, version_name(w.version));
  if (w.version >= CadVersion::AC1015) {
    w.out.text(9, "$ACADMAINTVER");
    if (w.version >= CadVersion::AC1032)
      w.out.integer(90, 377);
    else
      w.out.integer(70, 0);
  }
  w.out.text(9, "$DWGCODEPAGE");
  w.out.text(3, h.code_page());
  if (w.version >= CadVersion::AC1018) write_summary_info(w, h);
  w.out.text(9, "$HANDSEED");
  w.out.handle(5, w.handle_limit);
  for (const Row& row : kRows) write_row(w, h, row);
  // Variables outside the fixed order are written as read rather than lost.
  for (const auto& v : h.variables()) {
    if (named_here(v.name)) continue;
    w.out.text(9, v.name);
    w.out.tags(v.values);
  }
  w.out.text(0, "ENDSEC");
  return {};
}

}  // namespace corvenna::section_writer
