#include "doc/linetype_catalog.hpp"

#include "doc/header_vars.hpp"

namespace doc::linetypes {

namespace {

std::vector<double> mm(std::initializer_list<double> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(v / 25.4);
  return out;
}

}  // namespace

std::vector<Linetype> catalog() {
  std::vector<Linetype> c;
  c.reserve(33);
  auto add = [&](const char* name, const char* description, std::vector<double> lengths) {
    c.push_back(Linetype::new_(name, description, lengths));
  };
  add("BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25});
  add("CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25});
  add("CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125});
  add("CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5});
  add("DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25});
  add("DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125});
  add("DASHED", "Dashed __ __ __ __", {0.5, -0.25});
  add("DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125});
  add("DASHEDX2", "Dashed (2x) ____  ____  ____", {1.0, -0.5});
  add("DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25});
  add("DOT", "Dot . . . . . . . .", {0, -0.25});
  add("DOT2", "Dot (.5x) ........", {0, -0.125});
  add("HIDDEN", "Hidden __ __ __ __", {0.25, -0.125});
  add("HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625});
  add("HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25});
  add("PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25});
  add("PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125});
  add("ISO02W100", "ISO dash __ __ __ __ __", mm({12, -3}));
  add("ISO03W100", "ISO dash space __    __    __", mm({12, -18}));
  add("ISO04W100", "ISO long-dash dot ____ . ____ . ____", mm({24, -3, 0, -3}));
  add("ISO05W100", "ISO long-dash double-dot ____ .. ____ ..", mm({24, -3, 0, -3, 0, -3}));
  add("ISO06W100", "ISO long-dash triple-dot ____ ... ____ ...", mm({24, -3, 0, -3, 0, -3, 0, -3}));
  add("ISO07W100", "ISO dot . . . . . . . .", mm({0, -3}));
  add("ISO08W100", "ISO long-dash short-dash ____ _ ____ _", mm({24, -3, 6, -3}));
  add("ISO09W100", "ISO long-dash double-short-dash ____ _ _ ____", mm({24, -3, 6, -3, 6, -3}));
  add("ISO10W100", "ISO dash dot __ . __ . __ .", mm({12, -3, 0, -3}));
  add("ISO11W100", "ISO double-dash dot __ __ . __ __ .", mm({12, -3, 12, -3, 0, -3}));
  add("ISO12W100", "ISO dash double-dot __ . . __ . .", mm({12, -3, 0, -3, 0, -3}));
  add("ISO13W100", "ISO double-dash double-dot __ __ . . __ __", mm({12, -3, 12, -3, 0, -3, 0, -3}));
  add("ISO14W100", "ISO dash triple-dot __ . . . __ . . .", mm({12, -3, 0, -3, 0, -3, 0, -3}));
  add("ISO15W100", "ISO double-dash triple-dot __ __ . . . __ __", mm({12, -3, 12, -3, 0, -3, 0, -3, 0, -3}));
  add("FENCELINE1", "Fenceline circle ----0-----0----", {0.25, -0.1, -0.1, 0.5});
  LinetypeElement& circle = c.back().elements[1];
  circle.text = "o";
  circle.text_style = "Standard";
  circle.scale = 0.1;
  circle.offset_x = -0.035;
  circle.offset_y = -0.035;
  add("ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2});
  return c;
}

std::vector<Linetype> to_metric(std::vector<Linetype> list) {
  for (auto& lt : list) {
    for (auto& e : lt.elements) {
      e.length *= 25.4;
      e.offset_x *= 25.4;
      e.offset_y *= 25.4;
      if (e.text || e.shape) e.scale *= 25.4;
    }
  }
  return list;
}

bool is_metric(const HeaderVars& header) {
  const HeaderValue* v = header.get("MEASUREMENT");
  return v && v->as_int() == 1;
}

}  // namespace doc::linetypes
