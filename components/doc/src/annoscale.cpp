// The current annotation scale and whether, and at which factor, an annotative entity is shown.
#include <algorithm>
#include <cmath>

#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/text_util.hpp"

namespace doc {

AnnoScale Drawing::current_annotation_scale() const {
  std::string name = "1:1";
  if (const HeaderValue* v = header.get("CANNOSCALE"); v && v->if_text()) name = *v->if_text();
  if (const AnnoScale* s = anno_scale(name)) {
    const double r = s->drawing_units / s->paper_units;
    auto ok = [](double x) { return std::isfinite(x) && x > 0.0; };
    if (ok(s->paper_units) && ok(s->drawing_units) && ok(r)) return *s;
  }
  return AnnoScale{"1:1", 1.0, 1.0};
}

bool Drawing::style_annotative(const Entity& e) const {
  return std::visit(overloaded{
                        [&](const Text& t) {
                          const TextStyle* s = text_style(t.style);
                          return s && s->annotative;
                        },
                        [&](const MText& t) {
                          const TextStyle* s = text_style(t.style);
                          return s && s->annotative;
                        },
                        [&](const Insert& ins) {
                          auto b = block(ins.block);
                          return b && b->annotative;
                        },
                        [&](const Dimension& d) {
                          const DimStyle* s = dim_style(d.style);
                          return s && s->annotative;
                        },
                        [&](const MLeader& m) {
                          const MLeaderStyle* s = mleader_style(m.style);
                          return s && s->annotative;
                        },
                        [&](const Hatch&) {
                          const HeaderValue* v = header.get("HPANNOTATIVE");
                          auto n = v ? v->as_int() : std::nullopt;
                          return n && *n != 0;
                        },
                        [](const auto&) { return false; },
                    },
                    e.kind);
}

AnnoVisibility Drawing::annotative_visibility(const Entity& e) const {
  using K = AnnoVisibility::Kind;
  if (e.common.anno_scales.empty()) return {K::NotAnnotative, 1.0};
  if (!annoscale::annotative_capable(e.kind)) return {K::NotAnnotative, 1.0};
  // Paper space shows annotative entities at their own size.
  if (!model.contains(e.handle)) {
    for (const auto& l : layouts) {
      if (l.entities.contains(e.handle)) return {K::Shown, 1.0};
    }
  }
  const double c = current_annotation_scale().ratio();
  for (const auto& s : e.common.anno_scales) {
    const double b = s.ratio();
    // fmax takes b when c is NaN.
    if (std::fabs(b - c) <= std::fmax(std::fmax(b, c), 1e-12) * 1e-9) return {K::Shown, c};
  }
  if (const HeaderValue* v = header.get("ANNOALLVISIBLE")) {
    if (auto n = v->as_int(); n && *n == 0) return {K::Hidden, 1.0};
  }
  return {K::Shown, e.common.anno_scales.front().ratio()};
}

}  // namespace doc

namespace doc::annoscale {

bool annotative_capable(const EntityKind& kind) {
  return std::holds_alternative<Text>(kind) || std::holds_alternative<MText>(kind) ||
         std::holds_alternative<Insert>(kind) || std::holds_alternative<Dimension>(kind) ||
         std::holds_alternative<MLeader>(kind) || std::holds_alternative<Hatch>(kind);
}

void set_annotative(Entity& entity, bool on, const AnnoScale& scale) {
  if (!on) {
    entity.common.anno_scales.clear();
  } else if (annotative_capable(entity.kind) && entity.common.anno_scales.empty()) {
    entity.common.anno_scales.push_back(scale);
  }
}

}  // namespace doc::annoscale
