#pragma once
// The session clipboard: copies of objects with their base point and a support drawing that holds
// the layers, linetypes, styles and blocks they use, so that they can be pasted into any drawing.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command_error.hpp"
#include "engine/document.hpp"
#include "geom/types.hpp"

namespace engine {

class Session;

struct ClipboardSource {
  enum class Kind : std::uint8_t { Empty, Text, Document };
  Kind kind = Kind::Empty;
  std::uint64_t document = 0;  // the open document's id for Document
};

struct Clipboard {
  std::vector<doc::Entity> entities;  // with their source handles, never used in a target drawing
  geom::Vec2 base;
  DrawingPtr drawing;  // the support drawing
  ClipboardSource source;
  std::uint64_t serial = 0;  // 1 after the first fill, one more on every later fill

  bool empty() const { return entities.empty(); }
};

}  // namespace engine

namespace engine::app {

// The drawing reader and writer the program registers at start-up; while empty, clipboard text is
// never taken as a payload and no payload is written.
struct DrawingHooks {
  std::function<std::expected<doc::Drawing, std::string>(std::string_view bytes, std::string_view file_name)> load;
  std::function<std::expected<std::string, std::string>(const doc::Drawing& drawing, std::string_view file_name)> save;
};
DrawingHooks& drawing_hooks();

}  // namespace engine::app

namespace engine::clipboard {

inline constexpr std::size_t kMaxPayloadEntities = 50'000;
inline constexpr std::size_t kMaxPayloadBytes = 256u * 1024u * 1024u;
inline constexpr std::size_t kMaxBlockScan = 5'000'000;

// Names compared without regard to ASCII case (stored upper-cased).
struct ReferenceSets {
  std::unordered_set<std::string> layers, linetypes, text_styles, dim_styles, mleader_styles, table_styles, blocks;
};

// Adds what the entity refers to into the sets; the block names still to be followed.
std::vector<std::string> entity_references(ReferenceSets& sets, const doc::Entity& entity);
// The definitions the entities of `source` need, in a drawing of their own.
doc::Drawing support_drawing(const doc::Drawing& source, std::span<const doc::Entity> entities);
// Adds the support drawing's definitions the target lacks; the target name of each added block.
std::map<std::string, std::string> merge_definitions(doc::Drawing& target, const doc::Drawing& support);
// A copy for the target with a fresh handle (the seed moved past it) and block names mapped.
doc::Entity copy_entity_into(doc::Drawing& target, const doc::Entity& entity,
                             const std::map<std::string, std::string>& block_names);

// Replaces the clipboard's content and advances its serial.
void set_clipboard(Session& session, std::vector<doc::Entity> entities, geom::Vec2 base, doc::Drawing support,
                   ClipboardSource source);

std::optional<std::string> can_paste(const Session& session);
std::optional<std::string> can_paste_original(const Session& session);

// Pastes every clipboard object into the current space moved by (dx, dy); the new objects become
// the selection.
CmdResult<std::vector<doc::Handle>> paste_into(Session& session, double dx, double dy);
struct PastedBlock {
  doc::Handle handle;
  std::string block;
};
// The clipboard as a new block ("A$C" and eight hexadecimal digits) and one reference to it at (x, y).
CmdResult<PastedBlock> paste_as_block(Session& session, double x, double y);

CmdResult<std::size_t> copy_handles(Session& session, const std::vector<doc::Handle>& handles,
                                    std::optional<geom::Vec2> base);
struct CutOutcome {
  std::size_t cut = 0;
  std::optional<std::string> message;
};
CmdResult<CutOutcome> cut_handles(Session& session, const std::vector<doc::Handle>& handles,
                                  std::optional<geom::Vec2> base);

// Refills the clipboard from DXF text copied by another program or session; false, leaving the
// clipboard as it was, when the text is no payload.
bool paste_dxf(Session& session, std::string_view text);
// The clipboard as DXF text; none when it holds no objects, too many, or no writer is registered.
std::optional<std::string> write_dxf(const Session& session);

}  // namespace engine::clipboard

namespace engine::edit {

// Copies of the objects, each handle once and in order, looked up in model space then each layout.
std::vector<doc::Entity> copies_of_handles(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing);
// The handles, each once and in order, that exist in model space or a layout's paper space.
std::vector<doc::Handle> existing_handles(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing);

}  // namespace engine::edit
