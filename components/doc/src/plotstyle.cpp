#include "doc/plotstyle.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "doc/text_util.hpp"
#include "unicode_case.hpp"
#include "utf8_cut.hpp"

namespace doc {

namespace {

constexpr const char* kBuiltinNames[] = {"default.ctb", "monochrome.ctb", "grayscale.ctb", "default.stb",
                                         "monochrome.stb"};

PlotStyleTable color_table(std::string name, std::string description, const PlotStyle& proto) {
  PlotStyleTable t{std::move(name), std::move(description), PlotStyleKind::ColorDependent, {}};
  t.styles.reserve(PlotStyleTable::kColorStyles);
  for (std::size_t i = 1; i <= PlotStyleTable::kColorStyles; ++i) {
    PlotStyle s = proto;
    s.name = "Color_" + std::to_string(i);
    t.styles.push_back(std::move(s));
  }
  return t;
}

}  // namespace

PlotStyle PlotStyle::new_(std::string name) {
  PlotStyle s;
  s.name = std::move(name);
  return s;
}

Rgb PlotStyle::apply_color(Rgb c) const {
  if (!color && !grayscale && screening >= 100) return c;
  Rgb out = color.value_or(c);
  if (grayscale) {
    const double lum = (0.2126 * out.r + 0.7152 * out.g + 0.0722 * out.b) / 255.0;
    const double g = std::clamp(std::floor(255.0 * std::min(1.0, lum) + 0.5), 0.0, 255.0);
    const auto v = static_cast<std::uint8_t>(g);
    out = {v, v, v};
  }
  const unsigned s = std::min<unsigned>(screening, 100);
  auto screen = [s](std::uint8_t ch) { return static_cast<std::uint8_t>(255 - (255 - ch) * s / 100); };
  return {screen(out.r), screen(out.g), screen(out.b)};
}

PlotStyleTable PlotStyleTable::normalized() const {
  PlotStyleTable t = *this;
  t.name = cut_chars(trim(t.name), kMaxText);
  t.description = cut_chars(t.description, kMaxText);
  for (auto& s : t.styles) {
    s.name = cut_chars(trim(s.name), kMaxText);
    s.description = cut_chars(s.description, kMaxText);
    if (s.screening > 100) s.screening = 100;
    if (s.lineweight && *s.lineweight > 211) s.lineweight = 211;
    if (s.linetype) {
      std::string lt = cut_chars(trim(*s.linetype), kMaxText);
      if (lt.empty()) {
        s.linetype.reset();
      } else {
        s.linetype = std::move(lt);
      }
    }
  }
  if (t.kind == PlotStyleKind::Named) {
    std::set<std::string> seen;
    std::vector<PlotStyle> kept;
    kept.reserve(t.styles.size());
    for (auto& s : t.styles) {
      if (s.name.empty()) continue;
      if (!seen.insert(unicode_lower(s.name)).second) continue;
      kept.push_back(std::move(s));
    }
    if (kept.size() > kMaxNamedStyles) kept.resize(kMaxNamedStyles);
    auto normal = std::find_if(kept.begin(), kept.end(), [](const PlotStyle& s) { return iequals(s.name, "normal"); });
    if (normal == kept.end()) {
      kept.insert(kept.begin(), PlotStyle::new_("Normal"));
      if (kept.size() > kMaxNamedStyles) kept.resize(kMaxNamedStyles);
    } else if (normal != kept.begin()) {
      PlotStyle n = std::move(*normal);
      kept.erase(normal);
      kept.insert(kept.begin(), std::move(n));
    }
    kept.front().name = "Normal";
    t.styles = std::move(kept);
  } else {
    if (t.styles.size() > kColorStyles) t.styles.resize(kColorStyles);
    while (t.styles.size() < kColorStyles) t.styles.push_back(PlotStyle::new_(""));
    for (std::size_t i = 0; i < t.styles.size(); ++i) t.styles[i].name = "Color_" + std::to_string(i + 1);
  }
  return t;
}

std::optional<PlotStyleTable> PlotStyleTable::builtin(std::string_view name) {
  std::string n = ascii_lower(trim(name));
  if (!(n.size() >= 4 && (n.ends_with(".ctb") || n.ends_with(".stb")))) n += ".ctb";
  const Rgb black{0, 0, 0};
  if (n == "default.ctb") {
    return color_table(n, "Object colours, linetypes and lineweights", PlotStyle{});
  }
  if (n == "monochrome.ctb") {
    PlotStyle proto;
    proto.color = black;
    return color_table(n, "Every colour prints black", proto);
  }
  if (n == "grayscale.ctb") {
    PlotStyle proto;
    proto.grayscale = true;
    return color_table(n, "Every colour prints as the grey of its luminance", proto);
  }
  if (n == "default.stb") {
    PlotStyleTable t{n, "Normal keeps object properties; Black, Screened 50% and Thick", PlotStyleKind::Named, {}};
    t.styles.push_back(PlotStyle::new_("Normal"));
    t.styles.push_back(PlotStyle::new_("Black"));
    t.styles.back().color = black;
    t.styles.push_back(PlotStyle::new_("Screened 50%"));
    t.styles.back().screening = 50;
    t.styles.push_back(PlotStyle::new_("Thick"));
    t.styles.back().lineweight = 50;
    return t.normalized();
  }
  if (n == "monochrome.stb") {
    PlotStyleTable t{n, "Normal prints black; Screened 50% prints grey", PlotStyleKind::Named, {}};
    t.styles.push_back(PlotStyle::new_("Normal"));
    t.styles.push_back(PlotStyle::new_("Screened 50%"));
    t.styles.back().color = black;
    t.styles.back().screening = 50;
    t = t.normalized();
    t.styles.front().color = black;
    return t;
  }
  return std::nullopt;
}

const PlotStyle* PlotStyleTable::style_for_index(std::uint8_t index) const {
  if (kind != PlotStyleKind::ColorDependent || index == 0 || index > styles.size()) return nullptr;
  return &styles[index - 1];
}

const PlotStyle* PlotStyleTable::style_for_rgb(Rgb c) const {
  const auto& pal = index_palette();
  std::uint8_t best = 1;
  long best_d = -1;
  for (int i = 1; i <= 255; ++i) {
    const long dr = pal[i].r - c.r, dg = pal[i].g - c.g, db = pal[i].b - c.b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return style_for_index(best);
}

const PlotStyle* PlotStyleTable::style_named(std::string_view name) const {
  if (kind != PlotStyleKind::Named) return nullptr;
  for (const auto& s : styles) {
    if (iequals(s.name, name)) return &s;
  }
  return nullptr;
}

std::optional<PlotStyleTable> find_plot_style_table(std::span<const PlotStyleTable> stored, std::string_view name) {
  std::string_view n = trim(name);
  if (n.empty() || iequals(n, "none")) return std::nullopt;
  for (const auto& t : stored) {
    if (iequals(t.name, n)) return t;
  }
  return PlotStyleTable::builtin(n);
}

std::vector<std::string> plot_style_table_names(std::span<const PlotStyleTable> stored) {
  std::vector<std::string> names;
  names.reserve(stored.size() + 5);
  for (const auto& t : stored) names.push_back(t.name);
  for (const char* b : kBuiltinNames) {
    bool present = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return iequals(n, b); });
    if (!present) names.push_back(b);
  }
  return names;
}

}  // namespace doc
