#pragma once
// Setting the properties of a set of objects from one JSON object of property members: the write
// side of the property sheet, behind properties.set and chprop.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::props::set {

using Json = nlohmann::ordered_json;
using AppliedKeys = std::set<std::string>;

// The request prepared once per call and read by every setter.
struct Request {
  Json members;
  std::optional<double> thickness;
  std::optional<doc::Color> colour;
  std::optional<doc::Transparency> transparency;
  std::optional<doc::Lineweight> lineweight;
  std::optional<std::string> linetype;
  std::optional<std::string> dim_style;
  std::optional<std::string> text_style;
  std::vector<std::pair<std::string, nlohmann::json>> field_overrides;
  std::vector<std::string> field_names;
  doc::AnnoScale anno_scale;
  std::unordered_map<doc::Handle, geom::Vec2> text_ends;
  std::unordered_map<doc::Handle, geom::Vec2> dim_text_positions;
  std::optional<std::map<std::string, std::pair<std::string, std::string>>> style_posts;

  // The member under the key when the request is an object; null otherwise.
  const Json* member(std::string_view key) const;
  // The member as a finite number; none for anything else.
  std::optional<double> finite(std::string_view key) const;
  // The member as a number above 0 and finite.
  std::optional<double> positive(std::string_view key) const;
};

CmdResult<Json> run(Session& session, const Json& args);

// A number, or "ByLayer"/"ByBlock" in any case, or a number text with trailing "%": 0..90, rounded.
std::optional<doc::Transparency> parse_transparency(const Json& v);

CmdResult<void> read_common(Request& request, const doc::Drawing& drawing);
CmdResult<std::string> resolve_linetype(const doc::Drawing& drawing, std::string_view name);
CmdResult<std::string> resolve_dim_style(const doc::Drawing& drawing, std::string_view name);
CmdResult<std::string> resolve_text_style(const doc::Drawing& drawing, std::string_view name);
void apply_common(doc::Entity& entity, const Request& request, AppliedKeys& applied);

// Geometry members of lines, arcs, circles, polylines, block references and hatches.
void apply_line(doc::Line& line, const Request& request, AppliedKeys& applied);
void apply_arc(doc::Arc& arc, const Request& request, AppliedKeys& applied);
void apply_circle(doc::Circle& circle, const Request& request, AppliedKeys& applied);
void apply_lwpolyline(doc::LwPolyline& pl, const Request& request, AppliedKeys& applied);
void apply_insert(doc::Insert& ins, const Request& request, AppliedKeys& applied);
void apply_hatch(doc::Hatch& hatch, const doc::Drawing& drawing, const Request& request, AppliedKeys& applied);
CmdResult<void> check_pattern(const doc::Drawing& drawing, const std::vector<doc::Handle>& kept, const Request& request);

// Text members of texts (with their end points worked out per text first), multiline texts and multileaders.
void prepare_text_ends(Request& request, const doc::Drawing& drawing, const std::vector<doc::Handle>& kept);
void apply_text(doc::Text& text, doc::Handle handle, const Request& request, AppliedKeys& applied);
void apply_mtext(doc::MText& text, const Request& request, AppliedKeys& applied);
void apply_mleader(doc::MLeader& leader, const Request& request, AppliedKeys& applied);

// Dimension members: style variables as overrides, text position, prefix and suffix.
CmdResult<void> read_dimension_args(Request& request, const doc::Drawing& drawing);
void prepare_dimension_positions(Request& request, const doc::Drawing& drawing, const std::vector<doc::Handle>& kept);
void apply_dimension(const doc::Drawing& drawing, doc::Dimension& dim, doc::Handle handle, const Request& request,
                     AppliedKeys& applied);

// Gives the block references among the handles a colour-neutral block before their colour changes.
void make_blocks_colour_neutral(doc::Drawing& drawing, const std::vector<doc::Handle>& kept);

CmdResult<void> apply_to_entity(doc::Drawing& drawing, doc::Handle handle, const Request& request,
                                AppliedKeys& applied);
std::vector<std::string> ignored_keys(const Json& request, const AppliedKeys& applied);
Json reply(std::uint64_t locked, std::uint64_t outside, std::uint64_t changed, const std::vector<std::string>& ignored);

}  // namespace engine::props::set
