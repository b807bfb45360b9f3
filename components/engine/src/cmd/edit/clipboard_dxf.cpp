// The clipboard as DXF text between programs: recognising and reading a payload, and writing one.
#include <cmath>

#include "engine/clipboard.hpp"
#include "engine/session.hpp"

namespace engine::app {

DrawingHooks& drawing_hooks() {
  static DrawingHooks hooks;
  return hooks;
}

}  // namespace engine::app

namespace engine::clipboard {

namespace {

constexpr std::string_view kFileName = "clipboard.dxf";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Looks at the first two lines only: "0" then "SECTION".
bool starts_like_dxf(std::string_view text) {
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find('\n', first + 1);
  const std::string_view line2 = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                          : second - first - 1);
  return trimmed(text.substr(0, first)) == "0" && trimmed(line2) == "SECTION";
}

}  // namespace

bool paste_dxf(Session& session, std::string_view text) {
  const auto& hooks = app::drawing_hooks();
  if (text.size() > kMaxPayloadBytes || !hooks.load || !starts_like_dxf(text)) return false;
  auto read = hooks.load(text, kFileName);
  if (!read) return false;
  const doc::Drawing& drawing = *read;
  const std::size_t n = drawing.model.size();
  if (n < 1 || n > kMaxPayloadEntities) return false;
  std::vector<doc::Entity> entities;
  entities.reserve(n);
  for (const auto& e : drawing.model) entities.push_back(*e);
  geom::Vec2 base{0, 0};
  if (const auto* v = drawing.header.get("INSBASE"))
    if (const auto* p = v->if_point(); p && std::isfinite(p->x) && std::isfinite(p->y)) base = {p->x, p->y};
  doc::Drawing support = support_drawing(drawing, entities);
  set_clipboard(session, std::move(entities), base, std::move(support), {ClipboardSource::Kind::Text, 0});
  return true;
}

std::optional<std::string> write_dxf(const Session& session) {
  const Clipboard& clip = session.clipboard;
  const auto& hooks = app::drawing_hooks();
  if (clip.entities.empty() || clip.entities.size() > kMaxPayloadEntities || !hooks.save) return std::nullopt;
  doc::Drawing out = doc::Drawing::new_();
  if (clip.drawing) out.header = clip.drawing->header;
  out.header.set("INSBASE", geom::Vec3{clip.base.x, clip.base.y, 0});
  const auto names = clip.drawing ? merge_definitions(out, *clip.drawing) : std::map<std::string, std::string>{};
  for (const auto& e : clip.entities) {
    doc::Entity copy = copy_entity_into(out, e, names);
    out.ensure_layer(copy.common.layer);
    out.model.insert(std::move(copy));
  }
  auto bytes = hooks.save(out, kFileName);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace engine::clipboard
