#include "doc/hatch_catalog.hpp"

#include "doc/header_vars.hpp"
#include "doc/linetype_catalog.hpp"
#include "doc/text_util.hpp"

namespace doc::hatch_patterns {

namespace {

PatternLine fam(double angle, double ox, double oy, double dx, double dy, std::vector<double> dashes = {}) {
  return {angle, {ox, oy}, {dx, dy}, std::move(dashes)};
}

// The architectural patterns are defined at a sixteenth of their size.
PatternLine fam16(double angle, double ox, double oy, double dx, double dy, std::vector<double> dashes) {
  for (double& d : dashes) d *= 16;
  return fam(angle, ox * 16, oy * 16, dx * 16, dy * 16, std::move(dashes));
}

void scale(HatchPattern& p, double k) {
  for (auto& l : p.lines) {
    l.origin = l.origin * k;
    l.delta = l.delta * k;
    for (double& d : l.dashes) d *= k;
  }
}

}  // namespace

std::vector<HatchPattern> catalog() {
  std::vector<HatchPattern> c;
  c.reserve(23);
  c.push_back({"SOLID", "Solid fill", {}});
  c.push_back({"ANSI31", "Iron, brick, stone masonry", {fam(45, 0, 0, 0, 0.125)}});
  c.push_back({"ANSI32", "Steel", {fam(45, 0, 0, 0, 0.375), fam(45, 0.176777, 0, 0, 0.375)}});
  c.push_back({"ANSI33", "Bronze, brass, copper",
               {fam(45, 0, 0, 0, 0.25), fam(45, 0.176777, 0, 0, 0.25, {0.125, -0.0625})}});
  c.push_back({"ANSI34", "Plastic, rubber",
               {fam(45, 0, 0, 0, 0.75), fam(45, 0.0883885, 0, 0, 0.75), fam(45, 0.176777, 0, 0, 0.75),
                fam(45, 0.2651655, 0, 0, 0.75)}});
  c.push_back({"ANSI35", "Fire brick, refractory",
               {fam(45, 0, 0, 0, 0.25), fam(45, 0.176777, 0, 0, 0.25, {0.3125, -0.0625, 0, -0.0625})}});
  c.push_back({"ANSI36", "Marble, slate, glass", {fam(45, 0, 0, 0.21875, 0.125, {0.3125, -0.0625, 0, -0.0625})}});
  c.push_back({"ANSI37", "Lead, zinc, magnesium", {fam(45, 0, 0, 0, 0.125), fam(135, 0, 0, 0, 0.125)}});
  c.push_back({"ANSI38", "Aluminum", {fam(45, 0, 0, 0, 0.125), fam(135, 0, 0, 0.25, 0.125, {0.3125, -0.1875})}});
  c.push_back({"LINE", "Parallel horizontal lines", {fam(0, 0, 0, 0, 0.125)}});
  c.push_back({"NET", "Horizontal / vertical grid", {fam(0, 0, 0, 0, 0.125), fam(90, 0, 0, 0, 0.125)}});
  c.push_back({"NET3", "Network pattern 0-60-120",
               {fam(0, 0, 0, 0, 0.125), fam(60, 0, 0, 0, 0.125), fam(120, 0, 0, 0, 0.125)}});
  c.push_back({"DOTS", "A series of dots", {fam(0, 0, 0, 0.03125, 0.0625, {0, -0.0625})}});
  c.push_back({"DASH", "Dashed lines", {fam(0, 0, 0, 0.125, 0.125, {0.125, -0.125})}});
  c.push_back({"BRICK", "Brick or masonry-type surface",
               {fam(0, 0, 0, 0, 0.25), fam(90, 0, 0, 0, 0.5, {0.25, -0.25}), fam(90, 0.25, 0, 0, 0.5, {-0.25, 0.25})}});
  c.push_back({"SQUARE", "Small aligned squares",
               {fam(0, 0, 0, 0, 0.125, {0.125, -0.125}), fam(90, 0, 0, 0, 0.125, {0.125, -0.125})}});
  c.push_back({"CROSS", "A series of crosses",
               {fam(0, 0, 0, 0.25, 0.25, {0.125, -0.375}), fam(90, 0.0625, -0.0625, 0.25, 0.25, {0.125, -0.375})}});
  c.push_back({"EARTH", "Earth or ground (subterranean)",
               {fam(0, 0, 0, 0.25, 0.25, {0.25, -0.25}), fam(0, 0, 0.09375, 0.25, 0.25, {0.25, -0.25}),
                fam(0, 0, 0.1875, 0.25, 0.25, {0.25, -0.25}), fam(90, 0.03125, 0.21875, 0.25, 0.25, {0.25, -0.25}),
                fam(90, 0.125, 0.21875, 0.25, 0.25, {0.25, -0.25}),
                fam(90, 0.21875, 0.21875, 0.25, 0.25, {0.25, -0.25})}});
  c.push_back({"GRASS", "Grass area",
               {fam(90, 0, 0, 0.7071067811865476, 0.7071067811865476, {0.1875, -1.226}),
                fam(45, 0, 0, 0, 1, {0.1875, -0.8125}), fam(135, 0, 0, 0, 1, {0.1875, -0.8125})}});
  c.push_back({"HONEY", "Honeycomb pattern",
               {fam(0, 0, 0, 0.1875, 0.108253, {0.125, -0.25}), fam(120, 0, 0, 0.1875, 0.108253, {0.125, -0.25}),
                fam(60, 0.125, 0, 0.1875, 0.108253, {0.125, -0.25})}});
  c.push_back({"ZIGZAG", "Staircase effect",
               {fam(0, 0, 0, 0.125, 0.125, {0.125, -0.125}), fam(90, 0.125, 0, 0.125, 0.125, {0.125, -0.125})}});
  c.push_back({"AR-CONC", "Random dot and stone pattern",
               {fam16(50, 0, 0, 0.4, 0.25, {0.15, -0.6}), fam16(355, 0, 0, 0.27, 0.3, {0.12, -0.5}),
                fam16(100, 0.12, 0.05, 0.35, 0.33, {0.1, -0.55}), fam16(0, 0.07, 0.02, 0.21, 0.17, {0, -0.4})}});
  c.push_back({"AR-SAND", "Random dot pattern",
               {fam16(37.5, 0, 0, 0.112, 0.0912, {0, -0.22, 0, -0.14}),
                fam16(7.5, 0, 0, 0.157, 0.0724, {0, -0.19, 0, -0.31}),
                fam16(-32.5, 0, 0, 0.091, 0.1312, {0, -0.27, 0, -0.11})}});
  return c;
}

std::optional<HatchPattern> builtin(std::string_view name) {
  for (auto& p : catalog()) {
    if (iequals(p.name, name)) return std::move(p);
  }
  return std::nullopt;
}

std::optional<HatchPattern> for_drawing(const HeaderVars& header, std::string_view name) {
  auto p = builtin(name);
  if (p && linetypes::is_metric(header)) scale(*p, 25.4);
  return p;
}

}  // namespace doc::hatch_patterns
