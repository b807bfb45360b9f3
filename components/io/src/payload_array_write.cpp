// Writing the ARRAY list of an associative array's block record: the parameters as compact JSON,
// cut into extended-data strings.
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "io/payload_array.hpp"
#include "io/xdata.hpp"
#include "quill_dxf/utf8.hpp"

namespace io::payload {

namespace {

constexpr std::size_t kPieceWeight = 240;

nlohmann::ordered_json kind_json(const doc::ArrayKind& kind) {
  nlohmann::ordered_json k;
  if (const auto* r = std::get_if<doc::RectArray>(&kind)) {
    k["type"] = "rect";
    k["cols"] = r->cols;
    k["rows"] = r->rows;
    k["colSpacing"] = r->col_spacing;
    k["rowSpacing"] = r->row_spacing;
    k["axisAngle"] = r->axis_angle;
    k["rowElevation"] = r->row_elevation;
  } else {
    const auto& p = std::get<doc::PolarArray>(kind);
    k["type"] = "polar";
    k["center"] = {{"x", p.center.x}, {"y", p.center.y}};
    k["items"] = p.items;
    k["fill"] = p.fill;
    k["rotate"] = p.rotate;
    k["rows"] = p.rows;
    k["rowSpacing"] = p.row_spacing;
    k["rowElevation"] = p.row_elevation;
  }
  return k;
}

std::size_t weight(char32_t c) { return c < 0x80 ? 1 : c <= 0xFFFF ? 7 : 14; }

}  // namespace

std::string array_params_to_json(const doc::ArrayParams& p) {
  nlohmann::ordered_json j;
  j["source"] = p.source;
  j["kind"] = kind_json(p.kind);
  j["levels"] = p.levels;
  j["levelSpacing"] = p.level_spacing;
  if (!p.replaced.empty()) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const doc::ReplacedItem& r : p.replaced)
      list.push_back(nlohmann::ordered_json{{"i", r.i}, {"j", r.j}, {"level", r.level}, {"block", r.block}});
    j["replaced"] = std::move(list);
  }
  // Non-finite reals come out as null, which no reader accepts: such parameters are not restored.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<DxfTag> write_array_list(const doc::ArrayParams& p) {
  std::string json = array_params_to_json(p);
  // An escaped backslash of the JSON text would read as a DXF escape: spell it \u005c.
  std::string safe;
  safe.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] == '\\') {
      safe += "\\u005c";
      ++i;
    } else {
      safe += json[i];
    }
  }
  std::vector<DxfTag> out{DxfTag::text(1000, "ARRAY"), DxfTag::text(1002, "{")};
  std::string piece;
  std::size_t piece_weight = 0;
  for (std::size_t i = 0; i < safe.size();) {
    std::size_t start = i;
    char32_t c = quill_dxf::utf8::next(safe, i);
    if (piece_weight + weight(c) > kPieceWeight) {
      out.push_back(DxfTag::text(1000, piece));
      piece.clear();
      piece_weight = 0;
    }
    piece.append(safe, start, i - start);
    piece_weight += weight(c);
  }
  if (!piece.empty()) out.push_back(DxfTag::text(1000, piece));
  out.push_back(DxfTag::text(1002, "}"));
  return out;
}

bool has_array_list(Tags record) {
  Tags app = xdata::app_group(record, "VELLMORE");
  for (const DxfTag& t : app)
    if (t.code == 1000 && doc::iequals(doc::trim(t.value.to_text()), "ARRAY")) return true;
  return false;
}

}  // namespace io::payload
