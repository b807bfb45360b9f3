#include "corvenna/io/dxf/record_split.hpp"

namespace corvenna::dxf_records {

DxfTags read_body(DxfPairStream& stream) {
  DxfTags out;
  while (const DxfTag* t = stream.next()) {
    if (t->code == 0) {
      stream.push_back();
      break;
    }
    out.push_back(*t);
  }
  return out;
}

SplitRecord split_head(DxfTags body, int handle_code) {
  SplitRecord r;
  bool handle_seen = false, owner_seen = false, marker_seen = false;
  std::size_t i = 0;
  std::size_t xdata = body.size();
  for (std::size_t k = 0; k < body.size(); ++k)
    if (body[k].code == 1001) {
      xdata = k;
      break;
    }
  r.rest.reserve(body.size());
  while (i < xdata) {
    DxfTag& t = body[i];
    if (t.code == 100) {
      marker_seen = true;
      r.subclassed = true;
    }
    if (!handle_seen && t.code == handle_code && !marker_seen) {
      r.common.handle = pair_handle(t);
      handle_seen = true;
      ++i;
      continue;
    }
    if (!marker_seen && t.code == 102 && t.value.str().starts_with("{")) {
      std::string name(t.value.str().substr(1));
      std::size_t j = i + 1;
      DxfTags inner;
      while (j < xdata && !(body[j].code == 102 && body[j].value.str() == "}")) inner.push_back(body[j++]);
      if (name == "ACAD_REACTORS") {
        for (const auto& x : inner)
          if (x.code == 330) r.common.reactors.push_back(pair_handle(x));
      } else if (name == "ACAD_XDICTIONARY") {
        for (const auto& x : inner)
          if (x.code == 360) r.common.xdictionary = pair_handle(x);
      } else {
        r.common.app_groups.push_back({std::move(name), std::move(inner)});
      }
      i = j < xdata ? j + 1 : j;
      continue;
    }
    if (!owner_seen && !marker_seen && t.code == 330) {
      r.common.owner_handle = pair_handle(t);
      owner_seen = true;
      ++i;
      continue;
    }
    r.rest.push_back(std::move(t));
    ++i;
  }
  for (std::size_t k = xdata; k < body.size(); ++k) {
    if (body[k].code == 1001) {
      r.common.extended_data.push_back({std::string(body[k].value.to_text()), {}});
    } else if (!r.common.extended_data.empty()) {
      r.common.extended_data.back().values.push_back(std::move(body[k]));
    }
  }
  for (const auto& t : r.rest)
    if (t.code == 100) r.subclassed = true;
  return r;
}

void take_entity_common(SplitRecord& rec, DwgEntityCommon& c) {
  c.handle = rec.common.handle;
  c.owner_handle = rec.common.owner_handle;
  c.reactors = std::move(rec.common.reactors);
  c.xdictionary = rec.common.xdictionary;
  c.app_groups = std::move(rec.common.app_groups);
  c.extended_data = std::move(rec.common.extended_data);
  DxfTags rest;
  rest.reserve(rec.rest.size());
  bool in_common = true;
  for (auto& t : rec.rest) {
    if (t.code == 100) {
      if (in_common && t.value.str() == "AcDbEntity") continue;
      in_common = false;
    }
    if (in_common) {
      switch (t.code) {
        case 8: c.layer = std::string(t.value.to_text()); continue;
        case 6: c.linetype = std::string(t.value.to_text()); continue;
        case 48: c.linetype_scale = t.value.as_f64(); continue;
        case 62: c.color.index = static_cast<std::int16_t>(t.value.as_int()); continue;
        case 420: c.color.true_color = static_cast<std::uint32_t>(t.value.as_int()); continue;
        case 430: c.color_name = std::string(t.value.to_text()); continue;
        case 370: c.line_weight = static_cast<std::int16_t>(t.value.as_int()); continue;
        case 440: c.transparency = static_cast<std::int32_t>(t.value.as_int()); continue;
        case 60: c.invisible = t.value.as_int() != 0; continue;
        case 67: c.entity_mode = static_cast<std::uint8_t>(t.value.as_int() == 1 ? 1 : 0); continue;
        default: break;
      }
    }
    rest.push_back(std::move(t));
  }
  rec.rest = std::move(rest);
}

const DxfTag* find_code(const DxfTags& tags, int code) {
  for (const auto& t : tags)
    if (t.code == code) return &t;
  return nullptr;
}

double real_of(const DxfTags& tags, int code, double fallback) {
  const DxfTag* t = find_code(tags, code);
  return t ? t->value.as_f64() : fallback;
}

std::int64_t int_of(const DxfTags& tags, int code, std::int64_t fallback) {
  const DxfTag* t = find_code(tags, code);
  return t ? t->value.as_int() : fallback;
}

std::string text_of(const DxfTags& tags, int code) {
  const DxfTag* t = find_code(tags, code);
  return t ? t->value.to_text() : std::string();
}

Vec3 point_of(const DxfTags& tags, int x, Vec3 fallback) {
  return {real_of(tags, x, fallback[0]), real_of(tags, x + 10, fallback[1]), real_of(tags, x + 20, fallback[2])};
}

}  // namespace corvenna::dxf_records
