#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "engine/pick.hpp"
#include "engine/select.hpp"
#include "engine/snap/cursor.hpp"
#include "io/io.hpp"
#include "render/scene.hpp"
#include "perf.hpp"
#include "subcommands.hpp"

namespace cli {

namespace {

struct PerfRow {
  std::string label;
  double ms = 0;
  std::string detail;
};

constexpr double kPickHalf = 0.1;
constexpr std::uint32_t kSnapModes = 55;


}  // namespace

CliResult cmd_perf(const PerfArgs& args, CliOutput& out) {
  if (args.target && !args.target->count) return perf_zoom_passes(args.target->path, out);
  const std::uint64_t n = args.target ? *args.target->count : 200000;
  const std::vector<std::string> skip;
  std::vector<PerfRow> rows;

  std::pair<doc::Drawing, double> built;
  rows.push_back({"build synthetic drawing", perf_time_ms([&] { built = perf_build_synthetic(n); }),
                  fmt::format("{} entities", n)});
  const doc::Drawing& d = built.first;
  const double extent = built.second;
  {
    std::expected<render::scene::Scene, std::string> scene;
    const double ms = perf_time_ms([&] { scene = render::scene::build(d, std::nullopt, {}, false); });
    std::uint64_t segments = 0;
    if (scene) {
      for (const auto& p : scene->prims)
        if (p.kind == render::scene::PrimKind::Stroke && p.count > 0) segments += p.count - 1;
    }
    rows.push_back({"display list build", ms,
                    scene ? fmt::format("{} prims, {} segments", scene->prims.size(), segments)
                          : fmt::format("failed: {}", scene.error())});
  }

  PerfRng rng(kQuerySeed);
  const auto points = perf_pick_points(rng, 1000, extent);
  engine::PickResult first;
  rows.push_back({"first pick (incl. index build)",
                  perf_time_ms([&] { first = engine::pick_entity_at(d, std::nullopt, skip, points[0].x, points[0].y, kPickHalf); }),
                  first.found ? fmt::format("Some(Handle({}))", first.handle.value) : std::string("None")});
  std::uint64_t hits = 0;
  const double pick_ms = perf_time_ms([&] {
    for (const auto& p : points)
      if (engine::pick_entity_at(d, std::nullopt, skip, p.x, p.y, kPickHalf).found) ++hits;
  });
  rows.push_back({"pick x1000", pick_ms, fmt::format("{} hits, {:.3f} ms/pick", hits, pick_ms / 1000)});

  {
    doc::Drawing copy = d;
    const auto& chunks = copy.model.chunks();
    if (!chunks.empty() && !chunks.back()->entities.empty()) {
      doc::Entity edited = *chunks.back()->entities.back();
      std::string layer(1, '0');
      edited.common.layer.swap(layer);
      copy.model.replace(std::move(edited));
    }
    rows.push_back({"pick after one edit (incremental re-index)", perf_time_ms([&] {
                      (void)engine::pick_entity_at(copy, std::nullopt, skip, points[0].x, points[0].y, kPickHalf);
                    }),
                    ""});
  }

  std::uint64_t selected = 0;
  const double win_ms = perf_time_ms([&] {
    for (int k = 0; k < 20; ++k) {
      const double cx = rng.unit() * extent;
      const double cy = rng.unit() * extent;
      const double h = extent * 0.05;
      geom::Extents box;
      box.min = {std::min(cx - h, cx + h), std::min(cy - h, cy + h)};
      box.max = {std::max(cx - h, cx + h), std::max(cy - h, cy + h)};
      selected += engine::select::by_window(d, std::nullopt, skip, box, k % 2 == 1).size();
    }
  });
  rows.push_back({"window/crossing select x20 (10% side)", win_ms, fmt::format("{} selected", selected)});

  std::size_t fenced = 0;
  const double fence_ms = perf_time_ms([&] {
    const auto legs = perf_pick_points(rng, 4, extent);
    fenced = engine::select::by_fence(d, std::nullopt, skip, legs).size();
  });
  rows.push_back({"fence select (3 legs)", fence_ms, fmt::format("{} selected", fenced)});

  std::uint64_t snaps = 0;
  const double snap_ms = perf_time_ms([&] {
    for (const auto& p : points)
      if (engine::snap::search_at(d, std::nullopt, p.x, p.y, 0.2, kSnapModes, std::nullopt, false).found()) ++snaps;
  });
  rows.push_back({"osnap x1000", snap_ms, fmt::format("{} hits, {:.3f} ms/query", snaps, snap_ms / 1000)});

  std::expected<std::string, CliError> bytes = std::unexpected(CliError{});
  const double write_ms = perf_time_ms([&] { bytes = export_drawing_bytes(d, "perf.dxf", std::nullopt); });
  if (!bytes) return std::unexpected(bytes.error());
  rows.push_back({"DXF write", write_ms, fmt::format("{:.1f} MB", static_cast<double>(bytes->size()) / 1e6)});

  std::expected<io::LoadedDrawing, io::LoadError> back = std::unexpected(io::LoadError::message(""));
  const double read_ms = perf_time_ms([&] { back = io::load(*bytes, "perf.dxf"); });
  if (!back) return std::unexpected(CliError{back.error().to_string()});
  rows.push_back({"DXF read", read_ms, fmt::format("{} entities", perf_entity_count(back->drawing))});

  out.println(fmt::format("{:<40} {:>12}  notes", "operation", "ms"));
  out.println(std::string(80, '-'));
  for (const auto& r : rows) out.println(fmt::format("{:<40} {:>12.2f}  {}", r.label, r.ms, r.detail));
  return {};
}

}  // namespace cli
