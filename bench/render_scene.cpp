// Scene building of a large drawing: entities per second through the whole parallel build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "doc/drawing.hpp"
#include "render/scene.hpp"

namespace {

// Lines, circles, arcs and four-vertex polylines with a bulge, spread over a grid.
const doc::Drawing& large_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::Drawing::new_();
    constexpr int kCount = 500'000;
    for (int i = 0; i < kCount; ++i) {
      const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
      switch (i % 4) {
        case 0: d.add_entity(std::nullopt, {}, doc::Line{{x, y, 0}, {x + 8, y + 5, 0}}); break;
        case 1: d.add_entity(std::nullopt, {}, doc::Circle{{x + 5, y + 5, 0}, 4.0}); break;
        case 2: d.add_entity(std::nullopt, {}, doc::Arc{{x + 5, y + 5, 0}, 4.0, 0.3, 2.5}); break;
        default: {
          doc::LwPolyline pl;
          pl.vertices = {{{x, y}, 0, 0, 0}, {{x + 8, y}, 0.5, 0, 0}, {{x + 8, y + 8}, 0, 0, 0}, {{x, y + 8}, 0, 0, 0}};
          pl.closed = true;
          d.add_entity(std::nullopt, {}, std::move(pl));
        }
      }
    }
    return d;
  }();
  return d;
}

void BM_SceneBuild(benchmark::State& state) {
  const doc::Drawing& d = large_drawing();
  render::scene::SceneSettings settings;
  settings.chord_tolerance = 0.05;
  for (auto _ : state) {
    auto scene = render::scene::build(d, std::nullopt, settings, false);
    benchmark::DoNotOptimize(scene->prims.data());
  }
  state.counters["entities_per_s"] =
      benchmark::Counter(static_cast<double>(d.model.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Single-line texts in an outline font and in the stroke font, built for plotting (text runs kept).
const doc::Drawing& text_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::Drawing::new_();
    doc::TextStyle sans;
    sans.name = "Sans";
    sans.font = "DejaVuSans.ttf";
    d.text_styles.push_back(sans);
    constexpr int kCount = 10'000;
    for (int i = 0; i < kCount; ++i) {
      doc::Text t;
      t.insert = {(i % 250) * 40.0, (i / 250) * 5.0, 0};
      t.height = 2.5;
      t.value = "Room " + std::to_string(i);
      t.style = i % 2 ? "Sans" : "Standard";
      d.add_entity(std::nullopt, {}, std::move(t));
    }
    return d;
  }();
  return d;
}

// Output-mode builds of the drawing, counted in entities per second.
void build_output_scenes(benchmark::State& state, const doc::Drawing& d) {
  render::scene::SceneSettings settings;
  for (auto _ : state) {
    auto scene = render::scene::build(d, std::nullopt, settings, true);
    benchmark::DoNotOptimize(scene->prims.data());
  }
  state.counters["entities_per_s"] =
      benchmark::Counter(static_cast<double>(d.model.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SceneBuildText(benchmark::State& state) { build_output_scenes(state, text_drawing()); }
BENCHMARK(BM_SceneBuildText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dimensions drawn from their own graphics and multiline texts, half of each in an outline font.
const doc::Drawing& annotation_drawing() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::Drawing::new_();
    doc::TextStyle sans;
    sans.name = "Sans";
    sans.font = "DejaVuSans.ttf";
    d.text_styles.push_back(sans);
    doc::DimStyle dims = doc::DimStyle::standard();
    dims.name = "Sans";
    dims.text_style = "Sans";
    d.dim_styles.push_back(dims);
    constexpr int kCount = 5'000;
    for (int i = 0; i < kCount; ++i) {
      const double x = (i % 100) * 40.0, y = (i / 100) * 10.0;
      doc::Dimension dim;
      dim.style = i % 2 ? "Sans" : "Standard";
      dim.p13 = {x, y, 0};
      dim.p14 = {x + 20 + i % 7, y, 0};
      dim.defpt = {x + 20 + i % 7, y + 3, 0};
      d.add_entity(std::nullopt, {}, std::move(dim));
      doc::MText m;
      m.insert = {x, y + 8, 0};
      m.height = 1.0;
      m.width = 15.0;
      m.style = i % 2 ? "Sans" : "Standard";
      m.contents = "Room {\\C1;" + std::to_string(i) + "}\\Pwith a note that wraps";
      d.add_entity(std::nullopt, {}, std::move(m));
    }
    return d;
  }();
  return d;
}

void BM_SceneBuildAnnotations(benchmark::State& state) { build_output_scenes(state, annotation_drawing()); }
BENCHMARK(BM_SceneBuildAnnotations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
