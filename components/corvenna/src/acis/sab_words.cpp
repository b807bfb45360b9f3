#include "sab_words.hpp"

#include <cstring>

#include <quill_dxf/utf8.hpp>

namespace corvenna::acis::sab_words {

bool utf8_valid(std::string_view s) { return quill_dxf::utf8::valid(s); }

std::optional<std::string> text_of(const AcisValue& v) { return v.as_str(); }

namespace {

bool logical(const AcisValue& v) { return v.is<True>() || v.is<False>(); }

AcisValue word(bool ident, const char* text) {
  return ident ? AcisValue{Ident{text}} : AcisValue{Keyword{text}};
}

void name_value(AcisValue& v, const char* yes, const char* no, bool ident = false) {
  v = word(ident, v.is<True>() ? yes : no);
}

// Indices of the logicals of a record; the last `n` of them (all when fewer).
std::vector<std::size_t> logicals(const std::vector<AcisValue>& values) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (logical(values[i])) out.push_back(i);
  return out;
}

std::vector<std::size_t> last(std::vector<std::size_t> v, std::size_t n) {
  if (v.size() > n) v.erase(v.begin(), v.end() - static_cast<std::ptrdiff_t>(n));
  return v;
}

bool ends_with(std::string_view s, std::string_view e) { return s.size() >= e.size() && s.substr(s.size() - e.size()) == e; }

std::optional<std::uint32_t> enum_value(const AcisValue& v) {
  const auto* r = std::get_if<Raw>(&v.v);
  if (!r || r->tag != 21 || r->bytes.size() < 4) return std::nullopt;
  std::uint32_t x;
  std::memcpy(&x, r->bytes.data(), 4);
  return x;
}

}  // namespace

void name_logicals(std::string_view type, std::vector<AcisValue>& values) {
  std::string_view base = base_name(type);
  auto idx = logicals(values);
  if (idx.empty()) return;
  if (base == "transform") {
    auto l = last(idx, 3);
    const char* words[3][2] = {{"no_rotate", "rotate"}, {"no_reflect", "reflect"}, {"no_shear", "shear"}};
    for (std::size_t k = 0; k < l.size(); ++k) name_value(values[l[k]], words[k][0], words[k][1], true);
  } else if (base == "coedge" || base == "edge") {
    name_value(values[idx[0]], "forward", "reversed");
  } else if (base == "face") {
    auto l = last(idx, 3);
    const char* words[3][2] = {{"forward", "reversed"}, {"single", "double"}, {"out", "in"}};
    for (std::size_t k = 0; k < l.size(); ++k) name_value(values[l[k]], words[k][0], words[k][1]);
  } else if (base == "wire") {
    name_value(values[idx.back()], "out", "in");
  } else if (type == "cone-surface") {
    for (std::size_t k = 0; k < idx.size(); ++k)
      k == 2 ? name_value(values[idx[k]], "forward", "reversed") : name_value(values[idx[k]], "I", "F");
  } else if (ends_with(type, "-surface")) {
    for (std::size_t k = 0; k < idx.size(); ++k)
      k == 0 ? name_value(values[idx[k]], "forward_v", "reverse_v") : name_value(values[idx[k]], "I", "F");
  } else if (type == "ellipse-curve" || type == "straight-curve") {
    for (std::size_t i : idx) name_value(values[i], "I", "F");
  } else if (ends_with(type, "-curve")) {
    for (std::size_t k = 0; k < idx.size(); ++k)
      k == 0 ? name_value(values[idx[k]], "forward", "reversed") : name_value(values[idx[k]], "I", "F");
  }
}

void name_curve_enums(std::vector<AcisValue>& values) {
  int depth = 0;
  bool curve = false, parcur = false;
  int n = 0;
  auto rule = [&](AcisValue& v, std::uint32_t x) {
    const char* w = nullptr;
    if (n == 0 && x == 0) w = "full";
    else if (n == 2 && x <= 2) w = x == 0 ? "open" : x == 1 ? "closed" : "periodic";
    else if (n >= 3 && x == 0) w = "UNEXTENDED";
    if (w) v = AcisValue{Keyword{w}};
  };
  auto close = [&](std::size_t i) {
    if (depth == 0) {
      curve = false;
      return;
    }
    --depth;
    if (depth == 0 && curve) {
      if (parcur && i > 0)
        if (const auto* k = std::get_if<Keyword>(&values[i - 1].v); k && (k->text == "F" || k->text == "I"))
          values[i - 1] = AcisValue{Ident{k->text == "F" ? "surf1" : "surf2"}};
      curve = false;
    }
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto t = text_of(values[i]);
    if (t && *t == "{") {
      if (depth == 0) {
        depth = 1;
        auto next = i + 1 < values.size() ? text_of(values[i + 1]) : std::nullopt;
        parcur = next && *next == "parcur";
        if (next && next->size() >= 3 && ends_with(*next, "cur")) {
          curve = true;
          n = 0;
        }
      } else {
        ++depth;
      }
      continue;
    }
    if (t && *t == "}") {
      close(i);
      continue;
    }
    if (t && (*t == "nubs" || *t == "nurbs") && curve && n > 0) {
      n = 2;
      continue;
    }
    auto e = enum_value(values[i]);
    if (!(e && depth == 1 && curve)) continue;
    rule(values[i], *e);
    while (i + 1 < values.size()) {
      ++i;
      auto tt = text_of(values[i]);
      if (auto e2 = enum_value(values[i])) {
        ++n;
        rule(values[i], *e2);
        continue;
      }
      if (tt && (*tt == "nubs" || *tt == "nurbs")) {
        n = 2;
        break;
      }
      ++n;
      if (tt && *tt == "{") {
        depth = 2;
        break;
      }
      if (tt && *tt == "}") {
        close(i);
        break;
      }
      break;
    }
  }
}

void name_spline_values(std::string_view type, std::vector<AcisValue>& values) {
  if (type != "pcurve" && type != "intcurve-curve" && type != "spline-surface") return;
  struct Frame {
    std::string name;
    int counter = 0;
  };
  std::vector<Frame> frames;
  struct Pair {
    bool active = false;
    const char* yes = "";
    const char* no = "";
    int skip = 0;
  };
  Pair pending;
  if (type != "intcurve-curve") pending = Pair{true, "forward", "reversed", 0};
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto t = values[i].is<Pointer>() ? std::nullopt : text_of(values[i]);
    if (t && *t == "{") {
      auto next = i + 1 < values.size() ? text_of(values[i + 1]) : std::nullopt;
      frames.push_back({next.value_or(""), 0});
      continue;
    }
    if (t && *t == "}") {
      if (!frames.empty()) frames.pop_back();
      continue;
    }
    if (!frames.empty() && t) {
      if (*t == "nubs" || *t == "nurbs") frames.back().counter = 1;
      else if (*t == "cone") pending = Pair{true, "forward", "reversed", 2};
      else if (*t == "plane" || *t == "torus" || *t == "sphere") pending = Pair{true, "forward_v", "reverse_v", 0};
      else if (*t == "spline") pending = Pair{true, "forward", "reversed", 0};
    }
    std::optional<bool> side;
    if (values[i].is<True>()) side = true;
    if (values[i].is<False>()) side = false;
    if (const auto* k = std::get_if<Keyword>(&values[i].v)) {
      if (k->text == "I" || k->text == "forward" || k->text == "forward_v") side = true;
      if (k->text == "F" || k->text == "reversed" || k->text == "reverse_v") side = false;
    }
    if (side && pending.active) {
      if (pending.skip > 0) {
        --pending.skip;
      } else {
        values[i] = AcisValue{Keyword{*side ? pending.yes : pending.no}};
        pending.active = false;
      }
      continue;
    }
    auto e = enum_value(values[i]);
    if (e && !frames.empty()) {
      Frame& f = frames.back();
      const char* w = nullptr;
      if (f.name == "exppc" && f.counter == 1 && *e <= 2) w = *e == 0 ? "open" : *e == 1 ? "closed" : "periodic";
      if (f.name == "exactsur") {
        if (f.counter == 0 && *e == 0) w = "full";
        else if ((f.counter == 1 || f.counter == 2) && *e <= 2) w = *e == 0 ? "open" : *e == 1 ? "closed" : "periodic";
        else if ((f.counter == 3 || f.counter == 4) && *e == 0) w = "none";
      }
      if (w) values[i] = AcisValue{Keyword{w}};
      if (f.counter != 0) ++f.counter;
    }
  }
  if (type == "pcurve")
    for (auto& v : values) {
      if (v.is<True>()) v = AcisValue{Keyword{"I"}};
      else if (v.is<False>()) v = AcisValue{Keyword{"F"}};
    }
}

std::optional<bool> logical_of_word(std::string_view w) {
  for (const char* t : {"I", "forward", "single", "out", "forward_v", "no_rotate", "no_reflect", "no_shear", "surf2"})
    if (w == t) return true;
  for (const char* f : {"F", "reversed", "double", "in", "reverse_v", "reversed_v", "rotate", "reflect", "shear", "surf1"})
    if (w == f) return false;
  return std::nullopt;
}

std::optional<std::uint32_t> enum_of_word(std::string_view w) {
  if (w == "full" || w == "open" || w == "none" || w == "UNEXTENDED") return 0;
  if (w == "closed") return 1;
  if (w == "periodic") return 2;
  return std::nullopt;
}

}  // namespace corvenna::acis::sab_words
