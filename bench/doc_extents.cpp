// Space extents and entity transforms over a drawing of mixed geometry.
#include <benchmark/benchmark.h>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/transform.hpp"

namespace {
constexpr int kCount = 100'000;

const doc::Drawing& mixed() {
  static const doc::Drawing d = [] {
    doc::Drawing dr = doc::Drawing::new_();
    for (int i = 0; i < kCount; ++i) {
      const double x = i % 1000, y = i / 1000;
      switch (i % 4) {
        case 0: dr.add_entity(std::nullopt, doc::Common{}, doc::Line{{x, y, 0}, {x + 1, y + 1, 0}}); break;
        case 1: dr.add_entity(std::nullopt, doc::Common{}, doc::Arc{{x, y, 0}, 0.5, 0.3, 2.0}); break;
        case 2: dr.add_entity(std::nullopt, doc::Common{}, doc::Circle{{x, y, 0}, 0.25}); break;
        default: {
          doc::LwPolyline pl;
          pl.const_width = 0.1;
          pl.vertices = {{{x, y}, 0.4, 0, 0}, {{x + 1, y}, 0, 0, 0}, {{x + 1, y + 1}, 0, 0, 0}};
          dr.add_entity(std::nullopt, doc::Common{}, pl);
        }
      }
    }
    return dr;
  }();
  return d;
}

void BM_SpaceExtents(benchmark::State& state) {
  const auto& d = mixed();
  for (auto _ : state) benchmark::DoNotOptimize(d.extents(std::nullopt));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SpaceExtents)->Unit(benchmark::kMillisecond);

void BM_TransformAll(benchmark::State& state) {
  const auto& d = mixed();
  const geom::Affine2 m{std::cos(0.3), std::sin(0.3), -std::sin(0.3), std::cos(0.3), 5, 7};
  for (auto _ : state) {
    for (const auto& e : d.model) {
      doc::EntityKind k = e->kind;
      doc::transform(k, m);
      benchmark::DoNotOptimize(k);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformAll)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// Block references with attributes, texts and multiline texts: the kinds boxed through blocks and estimates.
const doc::Drawing& annotated() {
  static const doc::Drawing d = [] {
    doc::Drawing dr = doc::Drawing::new_();
    for (const char* name : {"WINDOW-FRAME-DOUBLE-HUNG", "DOOR"}) {
      auto b = std::make_shared<doc::Block>(doc::Block::new_(name));
      for (int k = 0; k < 20; ++k) {
        b->entities.insert(doc::Entity{doc::Handle{0x100000u + static_cast<std::uint64_t>(k)}, {},
                                       doc::Line{{0, double(k), 0}, {1, double(k) + 1, 0}}});
      }
      dr.blocks[name] = b;
    }
    for (int i = 0; i < kCount; ++i) {
      const double x = i % 1000, y = i / 1000;
      switch (i % 3) {
        case 0: {
          doc::Insert ins;
          ins.block = i % 2 ? "DOOR" : "WINDOW-FRAME-DOUBLE-HUNG";
          ins.insert = {x, y, 0};
          ins.rotation = 0.3;
          doc::Attrib a;
          a.tag = "NUMBER";
          a.text.value = "W-101";
          a.text.height = 0.2;
          a.text.insert = {x, y, 0};
          ins.attribs = {a};
          dr.add_entity(std::nullopt, doc::Common{}, ins);
          break;
        }
        case 1: {
          doc::Text t;
          t.value = "Room label";
          t.height = 0.25;
          t.insert = {x, y, 0};
          dr.add_entity(std::nullopt, doc::Common{}, t);
          break;
        }
        default: {
          doc::MText m;
          m.contents = "First line\\PSecond line";
          m.height = 0.25;
          m.insert = {x, y, 0};
          m.attach = 5;
          dr.add_entity(std::nullopt, doc::Common{}, m);
        }
      }
    }
    return dr;
  }();
  return d;
}

void BM_SpaceExtentsBlocksAndText(benchmark::State& state) {
  const auto& d = annotated();
  for (auto _ : state) benchmark::DoNotOptimize(d.extents(std::nullopt));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SpaceExtentsBlocksAndText)->Unit(benchmark::kMillisecond);
}  // namespace
