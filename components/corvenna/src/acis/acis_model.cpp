#include "corvenna/acis/acis_model.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <quill_dxf/utf8.hpp>

namespace corvenna::acis {

bool operator==(const Real& a, const Real& b) {
  return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
}

namespace {

template <typename T>
T load(const std::string& b) {
  T out;
  std::memcpy(&out, b.data(), sizeof(T));
  return out;
}

std::optional<std::int64_t> integral(double d) {
  if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9223372036854775808.0) return std::nullopt;
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(d);
}

}  // namespace

std::optional<std::int64_t> AcisValue::as_i64() const {
  if (const auto* i = std::get_if<Integer>(&v)) return i->value;
  if (const auto* r = std::get_if<Real>(&v)) return integral(r->value);
  if (const auto* raw = std::get_if<Raw>(&v)) {
    const auto& b = raw->bytes;
    switch (raw->tag) {
      case 2: if (b.size() == 1) return static_cast<std::int8_t>(b[0]); break;
      case 3: if (b.size() == 2) return load<std::int16_t>(b); break;
      case 4:
      case 21: if (b.size() == 4) return load<std::int32_t>(b); break;
      case 23: if (b.size() == 8) return load<std::int64_t>(b); break;
      case 5: if (b.size() == 4) return integral(load<float>(b)); break;
      case 6: if (b.size() == 8) return integral(load<double>(b)); break;
      default: break;
    }
  }
  return std::nullopt;
}

std::optional<double> AcisValue::as_f64() const {
  if (const auto* i = std::get_if<Integer>(&v)) return static_cast<double>(i->value);
  if (const auto* r = std::get_if<Real>(&v)) return r->value;
  if (const auto* raw = std::get_if<Raw>(&v)) {
    const auto& b = raw->bytes;
    switch (raw->tag) {
      case 5: if (b.size() == 4) return load<float>(b); break;
      case 6: if (b.size() == 8) return load<double>(b); break;
      case 2:
      case 3:
      case 4:
      case 21:
      case 23:
        if (auto i = as_i64()) return static_cast<double>(*i);
        break;
      default: break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> AcisValue::as_str() const {
  if (const auto* i = std::get_if<Ident>(&v)) return i->text;
  if (const auto* k = std::get_if<Keyword>(&v)) return k->text;
  if (const auto* raw = std::get_if<Raw>(&v)) {
    std::size_t prefix = 0;
    switch (raw->tag) {
      case 7:
      case 13:
      case 14: prefix = 1; break;
      case 8: prefix = 2; break;
      case 9:
      case 18: prefix = 4; break;
      case 15: return "{";
      case 16: return "}";
      default: return std::nullopt;
    }
    if (raw->bytes.size() < prefix) return std::nullopt;
    std::string text = raw->bytes.substr(prefix);
    if (!quill_dxf::utf8::valid(text)) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

std::string_view base_name(std::string_view name) {
  while (name.size() > 1 && name.back() == '-') name.remove_suffix(1);
  auto p = name.rfind('-');
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

void parser::upgrade_pre7_record(std::string_view type_name, std::vector<AcisValue>& values) {
  std::string_view base = base_name(type_name);
  AcisValue slot{Pointer{-1}};
  std::size_t before = values.size();
  if (base == "lump") {
    values.insert(values.begin() + (values.empty() ? 0 : 1), slot);
  } else if (base == "shell") {
    values.insert(values.size() < 2 ? values.end() : values.begin() + 2, slot);
  } else if (base == "body" || base == "wire" || base == "face" || base == "loop" || base == "edge" ||
             base == "point" || base == "curve" || base == "vertex" || base == "coedge" || base == "pcurve" ||
             base == "surface" || base == "subshell" || base == "transform") {
    values.insert(values.begin(), slot);
  } else {
    return;
  }
  if (base == "edge" && before >= 2 && values[1].is<Pointer>() && values[2].is<Pointer>()) {
    values.insert(values.begin() + 2, AcisValue{Real{0.0}});
    if (values.size() > 4) values.insert(values.begin() + 4, AcisValue{Real{0.0}});
  }
}

std::optional<std::vector<AcisValue>> AcisRecord::missing_v7_values() const {
  std::size_t words = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const AcisValue& x = values[i];
    if (x.is<Pointer>() || x.as_f64() || x.is<Triple>()) continue;
    if (const auto* r = std::get_if<Raw>(&x.v)) {
      if (((r->tag == 19 || r->tag == 20) && r->bytes.size() == 24) || (r->tag == 22 && r->bytes.size() == 16)) continue;
    }
    ++words;
  }
  auto idents = [](std::initializer_list<const char*> list) {
    std::vector<AcisValue> out;
    for (const char* s : list) out.push_back(AcisValue{Ident{s}});
    return out;
  };
  if (type_name == "edge" && values.size() == 8) return std::vector<AcisValue>{AcisValue{String{"unknown"}}};
  if (type_name == "cone-surface" && words <= 2) return idents({"forward", "I", "I", "I", "I"});
  if ((type_name == "plane-surface" || type_name == "sphere-surface" || type_name == "torus-surface") && words == 0)
    return idents({"forward_v", "I", "I", "I", "I"});
  if ((type_name == "straight-curve" || type_name == "ellipse-curve") && words == 0) return idents({"I", "I"});
  return std::nullopt;
}

std::optional<AcisModel> AcisModel::prepare_for_v7() const {
  if (version_major < 7) return std::nullopt;
  bool reorder = false;
  if (body_count == 0)
    for (const auto& r : records)
      if (r.type_name == "body") reorder = true;
  bool missing = false;
  for (const auto& r : records)
    if (r.missing_v7_values()) missing = true;
  if (!reorder && !missing) return std::nullopt;
  AcisModel copy = *this;
  for (auto& r : copy.records)
    if (auto extra = r.missing_v7_values()) r.values.insert(r.values.end(), extra->begin(), extra->end());
  if (!reorder) return copy;
  const std::size_t n = copy.records.size();
  std::vector<std::int32_t> new_pos(n);
  std::vector<AcisRecord> ordered;
  ordered.reserve(n);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i)
      if ((copy.records[i].type_name == "body") == (pass == 0)) {
        new_pos[i] = static_cast<std::int32_t>(ordered.size());
        ordered.push_back(std::move(copy.records[i]));
      }
  auto renumber = [&](std::int32_t& p) {
    if (p >= 0 && static_cast<std::size_t>(p) < n) p = new_pos[static_cast<std::size_t>(p)];
  };
  std::uint64_t bodies = 0;
  for (auto& r : ordered) {
    if (r.type_name == "body") ++bodies;
    renumber(r.attribute);
    for (auto& x : r.values)
      if (auto* p = std::get_if<Pointer>(&x.v)) renumber(p->index);
  }
  copy.records = std::move(ordered);
  copy.body_count = bodies;
  return copy;
}

}  // namespace corvenna::acis
