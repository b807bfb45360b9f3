#include "engine/cmd/sample_drawing.hpp"

#include <cmath>
#include <numbers>

#include "doc/linetype_catalog.hpp"

namespace engine {

namespace {

using doc::Vec3;

constexpr double kQuarter = 0.41421356237309503;  // tan(pi/8): the bulge of a quarter circle

doc::Common on(const char* layer) {
  doc::Common c;
  c.layer = layer;
  return c;
}

doc::LwPolyline poly(std::initializer_list<std::array<double, 3>> vertices) {
  doc::LwPolyline p;
  for (const auto& v : vertices) p.vertices.push_back(geom::PolyVertex{{v[0], v[1]}, v[2], 0.0, 0.0});
  p.closed = true;
  return p;
}

doc::Hatch hatch(double x1, double y1, double x2, double y2) {
  doc::Hatch h;
  h.pattern = "ANSI31";
  doc::HatchLoop loop;
  loop.outer = true;
  for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x2, y2}, std::pair{x1, y2}})
    loop.vertices.push_back(geom::PolyVertex{{x, y}, 0.0, 0.0, 0.0});
  h.loops.push_back(std::move(loop));
  return h;
}

doc::Dimension dimension(doc::DimKind::Type type, double rotation, Vec3 defpt, Vec3 p13, Vec3 p14, Vec3 p15,
                         std::string text = {}) {
  doc::Dimension d;
  d.kind.type = type;
  d.kind.rotation = rotation;
  d.defpt = defpt;
  d.p13 = p13;
  d.p14 = p14;
  d.p15 = p15;
  d.text = std::move(text);
  return d;
}

doc::Text text(const char* value, double x, double y, double height) {
  doc::Text t;
  t.insert = {x, y, 0};
  t.height = height;
  t.value = value;
  return t;
}

}  // namespace

doc::Layer sample_layer(const char* name, std::uint8_t color, const char* linetype, std::uint16_t lineweight) {
  doc::Layer l = doc::Layer::default_();
  l.name = name;
  l.color = doc::Color::from_index(color);
  l.linetype = linetype;
  l.lineweight = doc::Lineweight::hundredths(lineweight);
  return l;
}

doc::Drawing make_sample_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  d.header = doc::HeaderVars::new_drawing();
  for (auto& lt : doc::linetypes::catalog()) d.linetypes.push_back(std::move(lt));
  d.layers.push_back(sample_layer("Outline", 7, "Continuous", 50));
  d.layers.push_back(sample_layer("Center", 1, "CENTER", 18));
  d.layers.push_back(sample_layer("Hidden", 2, "HIDDEN", 25));
  d.layers.push_back(sample_layer("Dimensions", 4, "Continuous", 18));
  d.layers.push_back(sample_layer("Hatch", 8, "Continuous", 13));
  d.layers.push_back(sample_layer("Notes", 3, "Continuous", 18));
  d.layers.push_back(sample_layer("Title", 7, "Continuous", 35));
  d.header.set("LTSCALE", doc::HeaderValue(0.5));
  d.header.set_text("CLAYER", "Outline");
  if (!d.dim_styles.empty()) {
    auto& s = d.dim_styles.front();
    s.arrow_size = 0.12;
    s.ext_offset = 0.06;
    s.ext_extend = 0.1;
    s.text_height = 0.14;
    s.text_gap = 0.05;
    s.decimals = 2;
    s.text_above = 1;
  }
  auto add = [&](const char* layer, doc::EntityKind kind) { (void)d.add_entity(std::nullopt, on(layer), std::move(kind)); };
  using T = doc::DimKind::Type;

  add("Outline", poly({{1.5, 1, 0}, {8.5, 1, kQuarter}, {9, 1.5, 0}, {9, 5.5, kQuarter}, {8.5, 6, 0}, {1.5, 6, kQuarter},
                       {1, 5.5, 0}, {1, 1.5, kQuarter}}));
  for (auto [cx, cy] : {std::pair{2.0, 2.0}, std::pair{8.0, 2.0}, std::pair{2.0, 5.0}, std::pair{8.0, 5.0}}) {
    add("Outline", doc::Circle{{cx, cy, 0}, 0.3125});
    add("Center", doc::Line{{cx - 0.55, cy, 0}, {cx + 0.55, cy, 0}});
    add("Center", doc::Line{{cx, cy - 0.55, 0}, {cx, cy + 0.55, 0}});
  }
  add("Outline", doc::Circle{{5, 3.5, 0}, 1.5});
  add("Outline", doc::Circle{{5, 3.5, 0}, 0.875});
  add("Hidden", doc::Circle{{5, 3.5, 0}, 1.125});
  add("Center", doc::Line{{3.1, 3.5, 0}, {6.9, 3.5, 0}});
  add("Center", doc::Line{{5, 1.6, 0}, {5, 5.4, 0}});
  add("Outline", poly({{4, 1.5, 0}, {6, 1.5, 1}, {6, 1.9, 0}, {4, 1.9, 1}}));
  add("Outline", poly({{11, 1, 0}, {11.5, 1, 0}, {11.5, 6, 0}, {11, 6, 0}}));
  add("Outline", poly({{11.5, 2, 0}, {13, 2, 0}, {13, 5, 0}, {11.5, 5, 0}}));
  add("Outline", doc::Line{{11, 2.625, 0}, {13, 2.625, 0}});
  add("Outline", doc::Line{{11, 4.375, 0}, {13, 4.375, 0}});
  add("Center", doc::Line{{10.6, 3.5, 0}, {13.4, 3.5, 0}});
  add("Hatch", hatch(11, 4.375, 11.5, 6));
  add("Hatch", hatch(11, 1, 11.5, 2.625));
  add("Hatch", hatch(11.5, 4.375, 13, 5));
  add("Hatch", hatch(11.5, 2, 13, 2.625));
  add("Dimensions", dimension(T::Linear, 0, {5, 0.35, 0}, {1, 1, 0}, {9, 1, 0}, {}));
  add("Dimensions", dimension(T::Linear, std::numbers::pi / 2, {0.3, 3.5, 0}, {1, 1, 0}, {1, 6, 0}, {}));
  add("Dimensions", dimension(T::Linear, 0, {5, 6.6, 0}, {2, 5, 0}, {8, 5, 0}, {}));
  add("Dimensions", dimension(T::Linear, 0, {12, 6.6, 0}, {11, 6, 0}, {13, 5, 0}, {}));
  add("Dimensions", dimension(T::Diameter, 0, {5 + 1.5 * std::cos(0.8), 3.5 + 1.5 * std::sin(0.8), 0}, {}, {},
                              {5 - 1.5 * std::cos(0.8), 3.5 - 1.5 * std::sin(0.8), 0}));
  add("Dimensions", dimension(T::Radius, 0, {8, 2, 0}, {}, {}, {8 + 0.3125 * std::cos(-0.7), 2 + 0.3125 * std::sin(-0.7), 0},
                              "4X <>"));
  add("Notes", text("SECTION A-A", 10.8, -0.3, 0.16));
  add("Notes", text("FRONT VIEW", 4.1, -0.3, 0.16));
  doc::MText notes;
  notes.insert = {14.2, 6.2, 0};
  notes.height = 0.12;
  notes.width = 3.4;
  notes.contents =
      "NOTES:\\P1. MATERIAL: 6061-T6 ALUMINUM.\\P2. BREAK ALL SHARP EDGES 0.02 MAX.\\P3. BORE %%c1.750 THRU, H7.\\P4. "
      "FINISH: CLEAR ANODIZE.";
  add("Notes", std::move(notes));
  const double y1 = 0.7 - 0.6, y2 = 0.7 - 0.38;
  add("Title", poly({{14, -0.5, 0}, {18, -0.5, 0}, {18, 1.5, 0}, {14, 1.5, 0}}));
  add("Title", doc::Line{{14, 0.7, 0}, {18, 0.7, 0}});
  add("Title", doc::Line{{14, y1, 0}, {18, y1, 0}});
  add("Title", doc::Line{{16, -0.5, 0}, {16, y1, 0}});
  add("Title", text("MOUNTING BRACKET", 14.15, 1.0, 0.22));
  add("Title", text("VELLMORE SAMPLE  DWG NO. VL-0001", 14.15, y2, 0.12));
  add("Title", text("SCALE 1:1", 14.15, -0.28, 0.12));
  add("Title", text("SHEET 1 OF 1", 16.15, -0.28, 0.12));
  add("Title", poly({{-0.5, -0.5, 0}, {18, -0.5, 0}, {18, 7.5, 0}, {-0.5, 7.5, 0}}));
  return d;
}

}  // namespace engine
