#include <cstring>

#include "corvenna/acis/sab.hpp"
#include "sab_words.hpp"

namespace corvenna::acis {

namespace {

using sab_words::text_of;

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_double(std::string& out, double d) {
  char b[8];
  std::memcpy(b, &d, 8);
  out.append(b, 8);
}
void put_tagged_double(std::string& out, std::uint8_t tag, double d) {
  out += static_cast<char>(tag);
  put_double(out, d);
}

void write_string(std::string& out, std::string_view s) {
  if (s.size() < 256) {
    out += static_cast<char>(7);
    out += static_cast<char>(s.size());
  } else if (s.size() < 65536) {
    out += static_cast<char>(8);
    out += static_cast<char>(s.size() & 0xFF);
    out += static_cast<char>(s.size() >> 8);
  } else {
    out += static_cast<char>(9);
    put_u32(out, static_cast<std::uint32_t>(s.size()));
  }
  out.append(s);
}

void write_name_part(std::string& out, std::uint8_t tag, std::string_view s) {
  out += static_cast<char>(tag);
  out += static_cast<char>(s.size() & 0xFF);
  out.append(s.substr(0, 255));
}

void write_logical(std::string& out, bool yes) { out += static_cast<char>(yes ? 11 : 10); }

void write_value(std::string& out, const AcisValue& v, bool as_double) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Pointer>) {
          out += static_cast<char>(12);
          put_u32(out, static_cast<std::uint32_t>(x.index));
        } else if constexpr (std::is_same_v<T, Integer>) {
          if (as_double) {
            put_tagged_double(out, 6, static_cast<double>(x.value));
          } else {
            out += static_cast<char>(4);
            put_u32(out, static_cast<std::uint32_t>(x.value));
          }
        } else if constexpr (std::is_same_v<T, Real>) {
          put_tagged_double(out, 6, x.value);
        } else if constexpr (std::is_same_v<T, Triple>) {
          out += static_cast<char>(19);
          for (double d : x.v) put_double(out, d);
        } else if constexpr (std::is_same_v<T, True>) {
          write_logical(out, true);
        } else if constexpr (std::is_same_v<T, False>) {
          write_logical(out, false);
        } else if constexpr (std::is_same_v<T, Terminator>) {
          out += static_cast<char>(17);
        } else if constexpr (std::is_same_v<T, Raw>) {
          out += static_cast<char>(x.tag);
          out += x.bytes;
        } else if constexpr (std::is_same_v<T, Ident>) {
          if (x.text == "{") out += static_cast<char>(15);
          else if (x.text == "}") out += static_cast<char>(16);
          else if (auto l = sab_words::logical_of_word(x.text)) write_logical(out, *l);
          else write_string(out, x.text);
        } else if constexpr (std::is_same_v<T, String>) {
          if (auto l = sab_words::logical_of_word(x.text)) write_logical(out, *l);
          else write_string(out, x.text);
        } else if constexpr (std::is_same_v<T, Keyword>) {
          if (auto l = sab_words::logical_of_word(x.text)) {
            write_logical(out, *l);
          } else if (auto e = sab_words::enum_of_word(x.text)) {
            out += static_cast<char>(21);
            put_u32(out, *e);
          } else {
            write_string(out, x.text);
          }
        }
      },
      v.v);
}

enum class Slot : std::uint8_t { Position, Vector, Scalar };
using Pattern = std::vector<Slot>;

Pattern pattern_of_word(std::string_view w) {
  using enum Slot;
  if (w == "cone" || w == "plane") return {Position, Vector, Vector};
  if (w == "sphere") return {Position, Scalar, Vector, Vector};
  if (w == "torus") return {Position, Vector, Scalar, Scalar, Vector};
  return {};
}

std::pair<Pattern, bool> pattern_of_type(std::string_view t) {
  using enum Slot;
  if (t == "point") return {{Position}, true};
  if (t == "straight-curve") return {{Position, Vector}, true};
  if (t == "ellipse-curve" || t == "plane-surface" || t == "cone-surface") return {{Position, Vector, Vector}, true};
  if (t == "sphere-surface") return {{Position, Scalar, Vector, Vector}, true};
  if (t == "torus-surface") return {{Position, Vector, Scalar, Scalar, Vector}, true};
  if (t == "edge" || t == "tedge-edge" || t == "tcoedge-coedge") return {{}, true};
  return {{}, false};
}

bool number(const AcisValue& v) { return v.is<Integer>() || v.is<Real>(); }

void face_rule(std::vector<AcisValue>& values) {
  std::vector<std::size_t> idx;
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto t = text_of(values[i]);
    if (values[i].is<True>() || values[i].is<False>() ||
        (t && (*t == "in" || *t == "out" || *t == "single" || *t == "double" || *t == "forward" || *t == "reversed")))
      idx.push_back(i);
  }
  if (idx.size() > 3) idx.erase(idx.begin(), idx.end() - 3);
  const char* words[3][2] = {{"forward", "reversed"}, {"single", "double"}, {"out", "in"}};
  for (std::size_t k = 0; k < idx.size(); ++k) {
    auto t = text_of(values[idx[k]]);
    if (t && *t == words[k][0]) values[idx[k]] = AcisValue{True{}};
    else if (t && *t == words[k][1]) values[idx[k]] = AcisValue{False{}};
  }
}

void write_record(std::string& out, const AcisRecord& r) {
  std::string_view name = r.type_name;
  for (;;) {
    auto p = name.find('-');
    if (p == std::string_view::npos) break;
    write_name_part(out, 14, name.substr(0, p));
    name.remove_prefix(p + 1);
  }
  write_name_part(out, 13, name);
  out += static_cast<char>(12);
  put_u32(out, static_cast<std::uint32_t>(r.attribute));
  out += static_cast<char>(4);
  put_u32(out, static_cast<std::uint32_t>(r.history));

  bool any_raw = false;
  for (const auto& v : r.values) any_raw = any_raw || v.is<Raw>();
  if (r.type_name == "transform" && !any_raw) {
    std::vector<const AcisValue*> vals;
    for (const auto& v : r.values)
      if (!v.is<Pointer>()) vals.push_back(&v);
    std::size_t first = std::min<std::size_t>(12, vals.size());
    for (std::size_t g = 0; g + 3 <= first; g += 3) {
      out += static_cast<char>(20);
      for (std::size_t k = 0; k < 3; ++k) put_double(out, vals[g + k]->as_f64().value_or(0.0));
    }
    if (vals.size() >= 13) put_tagged_double(out, 6, vals[12]->as_f64().value_or(1.0));
    for (std::size_t i = 13; i < vals.size(); ++i) write_value(out, *vals[i], false);
    out += static_cast<char>(17);
    return;
  }

  std::vector<AcisValue> copy;
  const std::vector<AcisValue>* values = &r.values;
  std::string_view base = base_name(r.type_name);
  if (base == "face" || base == "wire" || r.type_name == "eye_refinement") {
    copy = r.values;
    if (base == "face") face_rule(copy);
    if (base == "wire")
      for (auto& v : copy) {
        auto t = text_of(v);
        if (t && *t == "in") v = AcisValue{False{}};
        if (t && *t == "out") v = AcisValue{True{}};
      }
    if (r.type_name == "eye_refinement")
      for (std::size_t i = 0; i + 1 < copy.size(); ++i) {
        std::optional<std::string> t;
        if (const auto* id = std::get_if<Ident>(&copy[i].v)) t = id->text;
        if (const auto* st = std::get_if<String>(&copy[i].v)) t = st->text;
        if (t && (*t == "stol" || *t == "ntol" || *t == "dsil" || *t == "hmax" || *t == "gridar" || *t == "pixarea" ||
                  *t == "flatness"))
          if (const auto* n = std::get_if<Integer>(&copy[i + 1].v)) copy[i + 1] = AcisValue{Real{static_cast<double>(n->value)}};
      }
    values = &copy;
  }

  auto [pattern, doubles] = pattern_of_type(r.type_name);
  std::size_t k = 0;
  int depth = 0;
  std::size_t first_number = values->size();
  for (std::size_t i = 0; i < values->size(); ++i)
    if (number((*values)[i])) {
      first_number = i;
      break;
    }
  for (std::size_t i = 0; i < values->size(); ++i) {
    const AcisValue& v = (*values)[i];
    if (const auto* raw = std::get_if<Raw>(&v.v)) {
      write_value(out, v, false);
      if (raw->tag == 19 || raw->tag == 20) ++k;
      continue;
    }
    if (v.is<Triple>()) {
      write_value(out, v, false);
      ++k;
      continue;
    }
    if (const auto* id = std::get_if<Ident>(&v.v);
        id && depth > 0 && id->text != "{" && id->text != "}" && !sab_words::logical_of_word(id->text)) {
      if (auto p = pattern_of_word(id->text); !p.empty()) {
        pattern = std::move(p);
        k = 0;
      }
      write_name_part(out, 13, id->text);
      continue;
    }
    const AcisValue* last = &v;
    if (i >= first_number && k < pattern.size()) {
      Slot s = pattern[k];
      if (s != Slot::Scalar && i + 2 < values->size() && number(v) && number((*values)[i + 1]) &&
          number((*values)[i + 2])) {
        out += static_cast<char>(s == Slot::Position ? 19 : 20);
        for (std::size_t q = 0; q < 3; ++q) put_double(out, *(*values)[i + q].as_f64());
        ++k;
        i += 2;
        last = &(*values)[i];
      } else {
        write_value(out, v, depth == 0 && doubles);
        if (s == Slot::Scalar) ++k;
      }
    } else {
      write_value(out, v, depth == 0 && doubles);
    }
    auto t = text_of(*last);
    if (t && *t == "{") ++depth;
    if (t && *t == "}" && depth > 0) --depth;
  }
  out += static_cast<char>(17);
}

}  // namespace

std::string write_sab(const AcisModel& input) {
  auto prepared = input.prepare_for_v7();
  const AcisModel& m = prepared ? *prepared : input;
  std::string out;
  out.reserve(8192);
  out += "ACIS BinaryFile";
  std::uint32_t v = m.version_number();
  put_u32(out, v);
  put_u32(out, m.version_major > 6 ? 0 : static_cast<std::uint32_t>(m.record_count));
  put_u32(out, static_cast<std::uint32_t>(m.body_count));
  put_u32(out, (m.has_history ? 1u : 0u) + (v >= 21800 ? 12u : 0u));
  write_string(out, m.product_id);
  write_string(out, m.acis_version);
  write_string(out, m.date);
  put_tagged_double(out, 6, m.tolerance_1);
  put_tagged_double(out, 6, m.tolerance_2);
  if (m.tolerance_3) put_tagged_double(out, 6, *m.tolerance_3);
  for (const auto& r : m.records) write_record(out, r);
  write_name_part(out, 14, "End");
  write_name_part(out, 14, "of");
  write_name_part(out, 14, v >= 21800 ? "ASM" : "ACIS");
  write_name_part(out, 13, "data");
  return out;
}

}  // namespace corvenna::acis
