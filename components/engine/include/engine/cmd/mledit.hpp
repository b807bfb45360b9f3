#pragma once
// MLEDIT: crossings, tees and corner joints of two multilines, vertices added and deleted, and elements
// cut and welded; and the pieces a multiline explodes into.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"

namespace engine::cmd::mledit {

enum class Tool : std::uint8_t { CC, OC, MC, CT, OT, MT, CJ, AV, DV, CS, CA, WA };

// The tool of a code ("cc", " Wa " ...); none for anything else.
std::optional<Tool> parse_tool(std::string_view text);
bool is_pair_tool(Tool t);

// One element's line on one segment of the vertex path.
struct ElementLine {
  std::size_t element = 0;
  geom::Vec2 start;
  geom::Vec2 end;
};

std::size_t segment_count(const doc::MLine& m);
// The segment of the vertex path nearest the point; none with fewer than two vertices.
std::optional<std::size_t> nearest_segment(const doc::MLine& m, geom::Vec2 p);
std::vector<ElementLine> element_lines(const doc::MLine& m, std::size_t segment);
// Adds the gap [min, max] of the element to the vertex (at most 1000 gaps a vertex).
void push_cut(doc::MLine& m, std::size_t vertex, std::size_t element, double a, double b);
// The element of largest offset then the one of smallest offset (one when they coincide).
std::vector<std::size_t> outer_elements(const doc::MLine& m);
// Cuts the listed elements of `self` on segment a where the band of `other`'s segment c crosses them.
void cut_across(doc::MLine& self, std::size_t a, const std::vector<std::size_t>& elements, const doc::MLine& other,
                std::size_t c);
// The multiline cut at the distance x along segment a, keeping the part before (head) or after it.
std::optional<doc::MLine> split_at(const doc::MLine& m, std::size_t a, double x, bool keep_head);

CmdResult<doc::MLine> mline_of_handle(const Session& session, doc::Handle h);
CmdResult<void> store_mline(Session& session, doc::Handle h, doc::MLine m);

// The tools on one multiline.
CmdResult<void> add_vertex(Session& session, doc::Handle h, geom::Vec2 p);
CmdResult<void> delete_vertex(Session& session, doc::Handle h, geom::Vec2 p);
CmdResult<void> cut_or_weld(Session& session, Tool tool, doc::Handle h, geom::Vec2 p1, geom::Vec2 p2);
// The tools on two multilines, each picked at a point.
CmdResult<void> edit_pair(Session& session, Tool tool, doc::Handle h1, geom::Vec2 p1, doc::Handle h2, geom::Vec2 p2);

// Lines for the element pieces (with the element's own colour and linetype), then lines and arcs for the
// caps and joints; the fill is not exploded.
std::vector<doc::Entity> explode_mline(const doc::Entity& e, const doc::MLine& m);

}  // namespace engine::cmd::mledit

namespace engine::cmd {

// {tool: cc|oc|mc|ct|ot|mt|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | {tool: cs|ca|wa, handle, p1, p2}
CmdResult<nlohmann::ordered_json> mledit_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_mledit_command();

}  // namespace engine::cmd
