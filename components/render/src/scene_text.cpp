// Text in scenes. The glyphs come from the font code; until it is connected here, text draws nothing.
#include "render/scene.hpp"

namespace render::scene {

void emit_text(SceneBuilder&, const EmitContext&, const doc::Entity&, const doc::Attrib*, PrimColor) {
}

}  // namespace render::scene
