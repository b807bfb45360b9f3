// Builds a small drawing through the engine (typed command lines and the drawing model) and prints its
// summary: the main job until the console program exists.
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "doc/drawing.hpp"
#include "engine/session.hpp"

namespace {

void print_space(const std::string& title, const doc::Drawing& d, const doc::EntityStore& store,
                 std::optional<std::string_view> layout) {
  std::map<std::string, int> kinds;
  for (const auto& e : store) ++kinds[doc::kind_name(e->kind)];
  fmt::print("{}: {} entities\n", title, store.count());
  for (const auto& [kind, n] : kinds) fmt::print("  {:<14}{}\n", kind, n);
  const auto box = d.extents(layout);
  if (box.is_empty()) {
    fmt::print("  extents: empty\n");
  } else {
    fmt::print("  extents: ({:g}, {:g}) - ({:g}, {:g})\n", box.min.x, box.min.y, box.max.x, box.max.y);
  }
}

}  // namespace

int main() {
  engine::Session session;
  session.add_document("Sample", doc::Drawing::new_());

  // A closed triangle drawn the way a user does: the command typed, then points picked, then Close.
  auto check = [](engine::VoidResult r, const char* what) {
    if (!r) std::fprintf(stderr, "%s failed: %s\n", what, r.error().fmt().c_str());
    return r.has_value();
  };
  if (!check(session.submit_line("LINE"), "LINE")) return 1;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, geom::Vec2{100, 0}, geom::Vec2{50, 80}}) {
    if (!check(session.input_line(engine::input::Point{p}), "point")) return 1;
  }
  if (!check(session.input_line(engine::input::Keyword{"Close"}), "Close")) return 1;

  auto drawing = session.active_document_mut();
  if (!drawing) {
    std::fprintf(stderr, "no drawing: %s\n", drawing.error().fmt().c_str());
    return 1;
  }
  doc::Drawing& d = **drawing;
  doc::Common props;
  props.layer = "Annotation";
  (void)d.add_entity(std::nullopt, doc::Common{}, doc::Circle{{50, 30, 0}, 20});
  (void)d.add_entity(std::nullopt, doc::Common{}, doc::Arc{{50, 30, 0}, 30, 0, std::numbers::pi});
  doc::Text text;
  text.insert = {10, -15, 0};
  text.height = 5;
  text.value = "Vellmore sample";
  (void)d.add_entity(std::nullopt, props, text);
  doc::LwPolyline frame;
  frame.closed = true;
  frame.vertices = {{{0, 0}}, {{297, 0}}, {{297, 210}}, {{0, 210}}};
  (void)d.add_entity(std::string_view("Layout1"), doc::Common{}, frame);

  fmt::print("Drawing \"{}\"\n", session.current()->title);
  fmt::print("layers:");
  for (const auto& l : d.layers) fmt::print(" {}", l.name);
  fmt::print("\nlinetypes:");
  for (const auto& l : d.linetypes) fmt::print(" {}", l.name);
  fmt::print("\ntext styles:");
  for (const auto& s : d.text_styles) fmt::print(" {}", s.name);
  fmt::print("\ndimension styles:");
  for (const auto& s : d.dim_styles) fmt::print(" {}", s.name);
  fmt::print("\nannotation scales: {}\n", d.anno_scales.size());
  print_space("model space", d, d.model, std::nullopt);
  for (const auto& l : d.layouts) print_space("layout " + l.name, d, l.entities, l.name);
  fmt::print("next handle: {}\n", d.next_handle().to_hex());
  fmt::print("command history:\n");
  for (const auto& h : session.history) fmt::print("  {}\n", h);
  return 0;
}
