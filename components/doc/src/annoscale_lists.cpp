#include <nlohmann/json.hpp>

#include "doc/annoscale.hpp"
#include "doc/text_util.hpp"

namespace doc {

std::vector<AnnoScale> metric_anno_scales() {
  std::vector<AnnoScale> out;
  for (double n : {1.0, 2.0, 4.0, 5.0, 8.0, 10.0, 16.0, 20.0, 30.0, 40.0, 50.0, 100.0}) {
    out.push_back({"1:" + format_real(n), 1.0, n});
  }
  for (double n : {2.0, 4.0, 8.0, 10.0, 100.0}) out.push_back({format_real(n) + ":1", n, 1.0});
  return out;
}

std::vector<AnnoScale> default_anno_scales() {
  auto out = metric_anno_scales();
  struct Imperial {
    const char* inches;
    double paper;
  };
  static constexpr Imperial kImperial[] = {
      {"1/128", 0.0078125}, {"1/64", 0.015625}, {"1/32", 0.03125}, {"1/16", 0.0625}, {"3/32", 0.09375},
      {"1/8", 0.125},       {"3/16", 0.1875},   {"1/4", 0.25},     {"3/8", 0.375},   {"1/2", 0.5},
      {"3/4", 0.75},        {"1", 1.0},         {"1-1/2", 1.5},    {"3", 3.0},       {"6", 6.0},
  };
  for (const auto& s : kImperial) out.push_back({std::string(s.inches) + "\" = 1'-0\"", s.paper, 12.0});
  out.push_back({"1'-0\" = 1'-0\"", 12.0, 12.0});
  return out;
}

namespace annoscale {
namespace {
Vec3 about(Vec3 p, Vec3 base, double f) {
  return {base.x + (p.x - base.x) * f, base.y + (p.y - base.y) * f, base.z + (p.z - base.z) * f};
}
void scale_columns(std::optional<MTextColumns>& cols, double f) {
  if (!cols) return;
  cols->gutter *= f;
  cols->height *= f;
  for (double& h : cols->heights) h *= f;
}
}  // namespace

Entity scaled_entity(const Entity& entity, double factor) {
  const double f = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
  Entity out = entity;
  std::visit(overloaded{
                 [&](Text& t) { t.height *= f; },
                 [&](MText& m) {
                   m.height *= f;
                   m.width *= f;
                   scale_columns(m.columns, f);
                 },
                 [&](Insert& ins) {
                   const Vec3 base = ins.insert;
                   ins.scale = ins.scale * f;
                   ins.col_spacing *= f;
                   ins.row_spacing *= f;
                   for (auto& a : ins.attribs) {
                     a.text.insert = about(a.text.insert, base, f);
                     if (a.text.align_pt) a.text.align_pt = about(*a.text.align_pt, base, f);
                     a.text.height *= f;
                     if (a.multiline) {
                       a.multiline->mtext.insert = about(a.multiline->mtext.insert, base, f);
                       a.multiline->mtext.height *= f;
                       a.multiline->mtext.width *= f;
                     }
                   }
                 },
                 [&](Dimension& d) {
                   d.overrides["scale"] = f;
                   d.block.reset();
                 },
                 [&](MLeader& m) {
                   const Vec3 base = m.landing;
                   m.arrow_size *= f;
                   m.dogleg *= f;
                   if (m.text) {
                     m.text->insert = about(m.text->insert, base, f);
                     m.text->height *= f;
                     m.text->width *= f;
                     scale_columns(m.text->columns, f);
                   }
                   if (m.block) {
                     m.block->insert = about(m.block->insert, base, f);
                     m.block->scale = m.block->scale * f;
                   }
                 },
                 [&](Hatch& h) {
                   if (!h.solid) h.scale *= f;
                 },
                 [](auto&) {},
             },
             out.kind);
  return out;
}
}  // namespace annoscale

}  // namespace doc
